# fish completion for varnok52: commands, their options and the values those take.
set -l commands screenshot render export sheet help
complete -c varnok52 -f
complete -c varnok52 -n "not __fish_seen_subcommand_from $commands" -a screenshot -d 'Write the demo screen as a palette PNG'
complete -c varnok52 -n "not __fish_seen_subcommand_from $commands" -a render -d 'Draw text with the font as a PNG, text art or SVG'
complete -c varnok52 -n "not __fish_seen_subcommand_from $commands" -a export -d 'Write the font as a BDF, PCF, OTB, TrueType, WOFF2, FIGlet or toilet font file'
complete -c varnok52 -n "not __fish_seen_subcommand_from $commands" -a sheet -d 'Draw every glyph of the font in a grid'
complete -c varnok52 -n "not __fish_seen_subcommand_from $commands" -a help -d 'Show the help of varnok52 or of one command'
complete -c varnok52 -n "not __fish_seen_subcommand_from $commands" -l version -d 'Show the version'
complete -c varnok52 -s h -l help -d 'Show the help'

complete -c varnok52 -n '__fish_seen_subcommand_from help' -a "$commands"
complete -c varnok52 -n '__fish_seen_subcommand_from screenshot' -F

set -l render '__fish_seen_subcommand_from render'
complete -c varnok52 -n $render -x -l colour -d 'Colour code'
complete -c varnok52 -n $render -x -l color -d 'Colour code'
complete -c varnok52 -n $render -x -l spacing -d 'Pixels added after each glyph'
complete -c varnok52 -n $render -x -l line-gap -d 'Rows between lines of text'
complete -c varnok52 -n $render -x -l at -d 'Pen position of the first glyph (X,Y)'
complete -c varnok52 -n $render -x -l size -d 'Canvas size (WxH)'
complete -c varnok52 -n $render -x -l palette -a 'grey vga' -d 'Colours'
complete -c varnok52 -n $render -x -l ink -d 'Colour shown for colour 15 (#RRGGBB)'
complete -c varnok52 -n $render -x -l background -a 'transparent opaque' -d 'Colour 0'
complete -c varnok52 -n $render -x -l scale -a '(seq 1 16)' -d 'Each pixel drawn N by N'
complete -c varnok52 -n $render -x -l width -d 'Wrap the text to this many columns'
complete -c varnok52 -n $render -x -l format -a 'png txt ansi svg' -d 'Output format'
complete -c varnok52 -n $render -r -F -s o -l output -d 'File to write'
complete -c varnok52 -n $render -x -l terminal-mode -a 'kitty sixel sextants blocks ascii' -d 'How a terminal shows it'
complete -c varnok52 -n $render -l quiet -d 'Do not name the characters without a glyph'

set -l export '__fish_seen_subcommand_from export'
complete -c varnok52 -n $export -x -l format -a 'bdf pcf otb ttf woff2 flf tlf' -d 'Font format'
complete -c varnok52 -n $export -r -F -s o -l output -d 'File to write'

complete -c varnok52 -n '__fish_seen_subcommand_from sheet' -x -l format -a 'png txt ansi svg' -d 'Output format'
complete -c varnok52 -n '__fish_seen_subcommand_from sheet' -r -F -s o -l output -d 'File to write'
