#!/bin/sh
# A banner's PNG against netpbm's for the same text, drawn with the font's own BDF:
# `varnok52 render -o` beside `pbmtext -font varnok52.bdf | pnmtopng`, whole-process times and
# file sizes. render leaves a 5-row gap between lines, pbmtext none (lines 15 rows apart), so
# the 400 lines are compared both as each draws them and with `pbmtext -lspace 5`, the same
# layout. Usage: bench/banner_png_bench.sh [BUILD_DIR]   (needs hyperfine and netpbm)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
tool=$build/tools/varnok52
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tool" export -o font.bdf
awk 'BEGIN { for (i = 0; i < 400; i++) print "THE QUICK BROWN FOX JUMPS OVER 0123456789" }' >400.txt

compare() { # NAME TEXT-FILE [PBMTEXT-OPTION...]
  name=$1 text=$2
  shift 2
  echo "== $name"
  hyperfine --warmup 3 --runs 30 --style basic \
    "exec '$tool' render -o ours.png <$text" "pbmtext $* -font font.bdf <$text | pnmtopng >netpbm.png" |
    grep -E '^ *Time|faster'
  echo "   bytes: render $(wc -c <ours.png), netpbm $(wc -c <netpbm.png)"
}
for text in "HELLO WORLD" "VARNOK52" "The quick brown fox jumps over the lazy dog"; do
  printf '%s' "$text" >line.txt
  compare "$text" line.txt
done
compare "400 lines" 400.txt
compare "400 lines, pbmtext -lspace 5 (the same layout)" 400.txt -lspace 5
