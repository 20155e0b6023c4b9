#!/bin/sh
# Each man page, formatted by man for a terminal of 80 columns, has no longer line and no warning.
# Usage: man_width_test.sh PAGE...
. "$(dirname "$0")/support/prologue.sh"
require_tools man python3
for page in "$@"; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/page" 2>"$work/warnings"
  if [ -s "$work/warnings" ]; then
    cat "$work/warnings" >&2
    fail "man warns about $page"
  fi
  # Characters, not bytes: the pages hold UTF-8 (the half blocks of text art).
  python3 -c '
import sys
page, text = sys.argv[1], open(sys.argv[2], encoding="utf-8").read().splitlines()
long = [line for line in text if len(line) > 80]
for line in long:
    print(f"FAILED - {page}: a line of {len(line)} columns: {line}", file=sys.stderr)
sys.exit(1 if long else 0)' "$page" "$work/page" || failures=$((failures + 1))
done
finish
echo "$# man pages fit 80 columns"
