#!/bin/sh
# The exported BDF font in the tools people already have: bdftopcf compiles it, FontForge reads
# its 63 glyphs, and netpbm's pbmtext draws a line with it exactly as `varnok52 render` does by
# default (spacing 1).
# Usage: font_tools_test.sh VARNOK52 PYTHON
set -eu
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
python=$2
for needed in bdftopcf pbmtext pnmcrop pngtopam pgmtopbm pnminvert pamtopnm file "$python"; do
  command -v "$needed" >/dev/null || { echo "FAIL: $needed is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$tool" export -o font.bdf

bdftopcf -o font.pcf font.bdf 2>bdftopcf.err
if [ -s bdftopcf.err ]; then
  echo "FAIL: bdftopcf complained:" >&2
  cat bdftopcf.err >&2
  exit 1
fi
file font.pcf | grep -q "X11 Portable Compiled Font" || { echo "FAIL: no PCF written" >&2; exit 1; }

glyphs=$("$python" -c '
import sys, fontforge
font = fontforge.open(sys.argv[1])
print(sum(1 for _ in font.glyphs()))
' font.bdf 2>fontforge.err)
if [ "$glyphs" != 63 ]; then
  echo "FAIL: FontForge found ${glyphs:-no} glyphs, not 63" >&2
  cat fontforge.err >&2
  exit 1
fi

# Both pictures as plain PBM with the text black, cropped to the text's pixels.
text="VARNOK52 0123456789"
pbmtext -font font.bdf "$text" | pnmcrop -white | pamtopnm -plain >pbmtext.pbm
"$tool" render --colour 15 -o render.png -- "$text"
pngtopam render.png | pgmtopbm -threshold -value 0.5 | pnminvert | pnmcrop -white |
  pamtopnm -plain >render.pbm
if ! cmp -s pbmtext.pbm render.pbm; then
  echo "FAIL: pbmtext and varnok52 render draw \"$text\" differently" >&2
  diff pbmtext.pbm render.pbm | head -20 >&2
  exit 1
fi
echo "bdftopcf, FontForge (63 glyphs) and pbmtext agree with the font"
