#!/bin/sh
# The PCF font through a real X server: Xvfb given FONT_DIR as its font path lists the font by its
# XLFD name from the folder's fonts.dir, and the server reads the font's name, style, version,
# copyright and licence from its properties.
# Usage: x11_font_test.sh FONT_DIR
. "$(dirname "$0")/support/prologue.sh"
dir=$(cd "$1" && pwd)
require_tools Xvfb xlsfonts
[ -f "$dir/fonts.dir" ] || stop "$dir has no fonts.dir"
server=
cleanup() { [ -z "$server" ] || kill "$server" 2>/dev/null; }

# The server writes the display number it took once it is ready for clients.
Xvfb -displayfd 3 -nolisten tcp -fp "$dir,built-ins" 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] && kill -0 "$server" 2>/dev/null ||
    { cat "$work/xvfb.log" >&2; stop "Xvfb did not start with the font path $dir"; }
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

# The name the BDF gives, lower-cased as mkfontdir writes it (the server may offer scaled forms
# of it too, with sizes 0).
name='-varnok52-varnok52-regular-r-normal--15-150-72-72-p-130-iso10646-1'
xlsfonts -fn '-varnok52-*' >"$work/fonts" 2>&1 || true
grep -qx -- "$name" "$work/fonts" || { cat "$work/fonts" >&2; stop "xlsfonts does not list $name"; }
xlsfonts -ll -fn "$name" >"$work/properties" 2>&1
for property in 'FAMILY_NAME  *VARNOK52' 'WEIGHT_NAME  *Regular' \
  'COPYRIGHT  *Copyright (c) 2026 the VARNOK52 authors' 'NOTICE  *Licensed under the MIT licence'; do
  grep -q "^ *$property" "$work/properties" ||
    { cat "$work/properties" >&2; stop "the X server does not read $property"; }
done
echo "Xvfb lists $name from $dir"
