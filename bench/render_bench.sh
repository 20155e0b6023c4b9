#!/bin/sh
# Whole-process times of `varnok52 render` as a banner tool: a 10,000-line input at scale 1 in
# each format, and the demo's alphabet as SVG. The canvas is at most 8192 rows, so the long input
# is drawn on --size 640x8192 (its lines below that row are clipped); 400 lines (8000 rows) show
# the fitted canvas. Then text art as figlet and toilet users meet it: a 1 MB text at --width 200
# beside figlet and toilet (their own fonts and the varnok52 FIGfont), standard input that never
# ends, and wrapping at the widest width. Usage: bench/render_bench.sh [BUILD_DIR]   (needs
# hyperfine, figlet, toilet and GNU time)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
tool=$build/tools/varnok52
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

line="THE QUICK BROWN FOX JUMPS OVER 0123456789"
awk -v line="$line" 'BEGIN { for (i = 0; i < 10000; i++) print line }' >"$work/10000.txt"
head -n 400 "$work/10000.txt" >"$work/400.txt"
[ "$(wc -l <"$work/10000.txt")" -eq 10000 ] || { echo "render_bench: no input" >&2; exit 1; }

run() { # NAME SHELL-COMMAND [RUNS]
  echo "== $1"
  hyperfine --warmup "$(( ${3:-20} > 3 ? 3 : 1 ))" --runs "${3:-20}" --style basic "$2" |
    grep -E 'Time|Range'
}
cd "$work"
run "10000 lines, txt" "exec '$tool' render --size 640x8192 --format txt <10000.txt >out.txt"
run "10000 lines, png" "exec '$tool' render --size 640x8192 -o out.png <10000.txt"
run "10000 lines, ansi" "exec '$tool' render --size 640x8192 --format ansi <10000.txt >out.ans"
run "10000 lines, svg" "exec '$tool' render --size 640x8192 --format svg <10000.txt >out.svg"
run "400 lines fitted, txt" "exec '$tool' render --format txt <400.txt >out.txt"
run "alphabet, svg" "exec '$tool' render --colour 2001 --format svg abcdefghijklmnopqrstuvwxyz >a.svg"
run "alphabet, svg, scale 16" \
  "exec '$tool' render --colour 2001 --scale 16 --format svg abcdefghijklmnopqrstuvwxyz >a.svg"
run "alphabet, png (yardstick)" "exec '$tool' render --colour 2001 -o a.png abcdefghijklmnopqrstuvwxyz"

# Peak memory (maximum resident set, GNU time): 200 MB of input, refused by its height while it
# is read and read past the canvas, and a dense 8192x8192 SVG (the alphabet on every line).
peak() { # NAME SHELL-COMMAND
  printf '%-44s' "== peak memory, $1:"
  /usr/bin/time -f '%M KiB' sh -c "$2" 2>&1 >/dev/null | tail -n 1
}
yes A | head -c 200000000 >"$work/200mb.txt"
awk 'BEGIN { for (i = 0; i < 410; i++) {
  for (j = 0; j < 19; j++) printf "ABCDEFGHIJKLMNOPQRSTUVWXYZ"; print "" } }' >"$work/dense.txt"
peak "200 MB, fitted png (refused)" "exec '$tool' render -o out.png <200mb.txt 2>/dev/null"
peak "200 MB, --size 640x480" "exec '$tool' render --size 640x480 --format txt <200mb.txt >out.txt"
peak "dense 8192x8192 svg" "exec '$tool' render --size 8192x8192 --format svg <dense.txt >out.svg"
peak "dense 8192x8192 txt" "exec '$tool' render --size 8192x8192 --format txt <dense.txt >out.txt"

# A megabyte of words at --width 200: times and peak memory beside figlet and toilet.
awk 'BEGIN { srand(1); split("THE QUICK BROWN FOX JUMPS OVER LAZY DOG hello world 0123 varnok", w)
  for (n = 0; n < 1000000;) { line = w[int(rand() * 12) + 1]
    for (k = int(rand() * 10) + 4; k > 0; k--) line = line " " w[int(rand() * 12) + 1]
    print line; n += length(line) + 1 } }' >"$work/1mb.txt"
fonts=$build/tools/figlet
run "1 MB at --width 200, txt" "exec '$tool' render --width 200 <1mb.txt >out.txt" 3
run "1 MB at --width 200, ansi" "exec '$tool' render --width 200 --format ansi <1mb.txt >out.ans" 3
run "1 MB, figlet -w 200" "exec figlet -w 200 <1mb.txt >out.txt" 3
run "1 MB, toilet -w 200" "exec toilet -w 200 <1mb.txt >out.txt" 3
run "1 MB, figlet -f varnok52 -w 200" "exec figlet -d '$fonts' -f varnok52 -w 200 <1mb.txt >out.txt" 3
run "1 MB, toilet -f varnok52 -w 200" "exec toilet -d '$fonts' -f varnok52 -w 200 <1mb.txt >out.txt" 3
peak "1 MB at --width 200, txt" "exec '$tool' render --width 200 <1mb.txt >out.txt"
peak "1 MB, figlet -w 200" "exec figlet -w 200 <1mb.txt >out.txt"
peak "1 MB, toilet -w 200" "exec toilet -w 200 <1mb.txt >out.txt"

# Standard input without end: refused at the longest line (1 MiB), memory a few MB.
peak "/dev/zero, txt (refused)" "exec '$tool' render --format txt </dev/zero >out.txt 2>/dev/null"
run "/dev/zero, txt (refused)" "'$tool' render --format txt </dev/zero >out.txt 2>/dev/null || :"

# Wrapping a line of 500,000 words at the widest width: linear in the words.
python3 -c "print('I ' * 500000)" >"$work/words.txt"
run "500,000 words at --width 131072" \
  "exec '$tool' render --width 131072 --size 64x64 --format txt <words.txt >out.txt"
run "500,000 words at --width 131072, every line drawn" \
  "exec '$tool' render --width 131072 --size 64x8192 --format txt <words.txt >out.txt"
