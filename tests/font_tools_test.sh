#!/bin/sh
# The exported BDF font in the tools people already have: bdftopcf compiles it, FontForge reads
# its 63 glyphs, and netpbm's pbmtext draws a line with it exactly as `varnok52 render` does by
# default (spacing 1).
# Usage: font_tools_test.sh VARNOK52 PYTHON
. "$(dirname "$0")/support/prologue.sh"
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
python=$2
require_tools bdftopcf pbmtext pnmcrop pngtopam pgmtopbm pnminvert pamtopnm file "$python"
cd "$work"

"$tool" export -o font.bdf

bdftopcf -o font.pcf font.bdf 2>bdftopcf.err
if [ -s bdftopcf.err ]; then
  cat bdftopcf.err >&2
  stop "bdftopcf complained"
fi
file font.pcf | grep -q "X11 Portable Compiled Font" || stop "no PCF written"

glyphs=$("$python" -c '
import sys, fontforge
font = fontforge.open(sys.argv[1])
print(sum(1 for _ in font.glyphs()))
' font.bdf 2>fontforge.err)
if [ "$glyphs" != 63 ]; then
  cat fontforge.err >&2
  stop "FontForge found ${glyphs:-no} glyphs, not 63"
fi

# Both pictures as plain PBM with the text black, cropped to the text's pixels.
text="VARNOK52 0123456789"
pbmtext -font font.bdf "$text" | pnmcrop -white | pamtopnm -plain >pbmtext.pbm
"$tool" render --colour 15 -o render.png -- "$text"
pngtopam render.png | pgmtopbm -threshold -value 0.5 | pnminvert | pnmcrop -white |
  pamtopnm -plain >render.pbm
if ! cmp -s pbmtext.pbm render.pbm; then
  diff pbmtext.pbm render.pbm | head -20 >&2
  stop "pbmtext and varnok52 render draw \"$text\" differently"
fi
echo "bdftopcf, FontForge (63 glyphs) and pbmtext agree with the font"
