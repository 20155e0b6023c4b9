# bash completion for varnok52: commands, their options and the values those take.
_varnok52() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local words prefix=""
  # --opt=value is one word to the tool. Bash splits it at '=' (COMP_WORDBREAKS) into "--opt",
  # "=" and the value; where '=' is no break, the value is offered after "--opt=".
  if [ "$cur" = = ]; then
    cur=""
  elif [ "$prev" = = ] && [ "$COMP_CWORD" -ge 3 ]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
  fi
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "screenshot render export sheet help --help --version" -- "$cur"))
    return
  fi
  case $prev in
    --palette) words="grey vga" ;;
    --format)
      if [ "${COMP_WORDS[1]}" = export ]; then words="bdf pcf otb ttf woff2 flf tlf"; else words="png txt ansi svg"; fi
      ;;
    --background) words="transparent opaque" ;;
    --terminal-mode) words="kitty sixel sextants blocks ascii" ;;
    -o | --output) return ;; # a file name: the default completion
    --colour | --color | --spacing | --line-gap | --at | --size | --ink | --scale | --width)
      compopt +o default 2>/dev/null # a number or a colour: nothing to offer
      return
      ;;
  esac
  if [ -n "$words" ]; then
    COMPREPLY=($(compgen -P "$prefix" -W "$words" -- "$cur"))
    return
  fi
  case ${COMP_WORDS[1]} in
    render)
      words="--colour --color --spacing --line-gap --at --size --palette --ink --background"
      words="$words --scale --width --format -o --output --terminal-mode --quiet --help"
      ;;
    export) words="--format -o --output --help" ;;
    sheet) words="--format -o --output --help" ;;
    screenshot) words="--help" ;;
    help)
      [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "screenshot render export sheet help" -- "$cur"))
      return
      ;;
    *) return ;;
  esac
  case $cur in
    -*) COMPREPLY=($(compgen -W "$words" -- "$cur")) ;;
  esac
}
complete -o default -F _varnok52 varnok52
