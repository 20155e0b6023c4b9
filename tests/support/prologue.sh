# Sourced first by every test script in sh. Errors not checked end the script (set -eu); $work is
# a scratch folder, removed at the end after the script's own `cleanup`, if it defines one. A
# check that fails says so in one line: `fail MESSAGE` counts it and goes on, `stop MESSAGE` ends
# the test there, `finish` ends with status 1 if any failed. `require_tools TOOL...` stops when
# one is missing: a test never passes by skipping it.
set -eu
work=$(mktemp -d)
failures=0
cleanup() { :; }
trap 'cleanup || :; rm -rf "$work"' EXIT
fail() {
  echo "FAILED - $*" >&2
  failures=$((failures + 1))
}
stop() {
  echo "FAILED - $*" >&2
  exit 1
}
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
}
require_tools() {
  for needed in "$@"; do
    command -v "$needed" >/dev/null || stop "$needed is missing (see scripts/debian-packages.txt)"
  done
}
