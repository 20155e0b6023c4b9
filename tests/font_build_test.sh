#!/bin/sh
# The font files are reproducible: made again from the build's BDF with the same date, at another
# time and place, they are byte for byte what `varnok52 export` writes.
# Usage: font_build_test.sh VARNOK52 PYTHON MAKE_FONT_FILES BDF DATE
set -eu
tool=$1 python=$2 script=$3 bdf=$4 date=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sleep 1  # another second on the clock than the build's
SOURCE_DATE_EPOCH=$date "$python" "$script" "$bdf" --ttf "$work/a.ttf" --woff2 "$work/a.woff2" \
  --otb "$work/a.otb" >/dev/null
for format in ttf woff2 otb; do
  "$tool" export --format $format -o "$work/exported.$format"
  cmp "$work/a.$format" "$work/exported.$format" ||
    { echo "FAIL: the $format font made again differs from the one varnok52 carries" >&2; exit 1; }
done
echo "TTF, WOFF2 and OTB made again are the same bytes"
