#!/bin/sh
# Whole-process time of `varnok52 screenshot` against a program that only writes the same PNG.
# Usage: bench/screenshot_bench.sh [BUILD_DIR]   (needs hyperfine)
set -eu
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tools/varnok52" screenshot "$work/demo.png"
"$build/bench/png_to_raw" "$work/demo.png" "$work/demo.raw"
"$build/bench/minimal_png_writer" "$work/demo.raw" "$work/minimal.png"
cmp -s "$work/demo.png" "$work/minimal.png" && echo "both write the identical file"

cd "$work"
hyperfine -N --warmup 20 --runs 300 --export-markdown "$work/table.md" \
  -n "varnok52 screenshot" "$build/tools/varnok52 screenshot $work/a.png" \
  -n "minimal libpng writer" "$build/bench/minimal_png_writer $work/demo.raw $work/b.png" >/dev/null
cat "$work/table.md"
