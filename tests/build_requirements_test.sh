#!/bin/sh
# Configuring without a tool the build needs stops at once, naming the Debian package to install,
# and writes no build files; the demo alone (the demo preset's options) needs none of the font
# tools. Programs are hidden from CMake by ignoring the folders they are in. The scratch builds
# use the generator and make program of the build that runs the test.
# Usage: build_requirements_test.sh CMAKE SOURCE_DIR CXX_COMPILER GENERATOR MAKE_PROGRAM PYTHON
. "$(dirname "$0")/support/prologue.sh"
cmake=$1
source=$2
compiler=$3
generator=$4
make_program=$5
python=$6
configure() { # NAME OPTION...: configures a fresh build folder NAME, output in NAME.log
  name=$1
  shift
  "$cmake" -S "$source" -B "$work/$name" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_MAKE_PROGRAM="$make_program" -DVARNOK52_GZIP="$(command -v gzip)" "$@" \
    >"$work/$name.log" 2>&1
}
expect_stop() { # NAME MESSAGE OPTION...
  name=$1
  message=$2
  shift 2
  if configure "$name" "$@"; then
    fail "$name: configured"
  elif ! tr -s ' \n' ' ' <"$work/$name.log" | grep -qF -- "$message"; then
    fail "$name: does not say \"$message\":"
    cat "$work/$name.log" >&2
  fi
  for written in build.ninja Makefile; do
    [ ! -e "$work/$name/$written" ] || fail "$name: wrote $written"
  done
}

# A python3 that sees none of Debian's modules.
printf '#!/bin/sh\nexec %s -S "$@"\n' "$python" >"$work/bare-python3"
chmod +x "$work/bare-python3"

hidden="-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/local/bin"
expect_stop no-bdftopcf "bdftopcf not found: install Debian's xfonts-utils" "$hidden" \
  -DPython3_EXECUTABLE="$python"
expect_stop no-fonttools "cannot import fontTools: install Debian's python3-fonttools" \
  -DPython3_EXECUTABLE="$work/bare-python3"
expect_stop tests-without-tool "VARNOK52_TESTS needs VARNOK52_TOOL" -DVARNOK52_TOOL=OFF
configure demo "$hidden" -DVARNOK52_TOOL=OFF -DVARNOK52_TESTS=OFF -DVARNOK52_BENCHMARKS=OFF ||
  { fail "demo: does not configure without the font tools:"; cat "$work/demo.log" >&2; }

finish
echo "missing tools stop the configure with the package to install; the demo needs none of them"
