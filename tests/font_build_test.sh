#!/bin/sh
# The font files are reproducible: made again from the sources' exporter with the same date, by
# another user on a host of another name, at another time, in another folder, with another umask,
# time zone and locale, all nine are byte for byte what `varnok52 export` writes.
# Usage: font_build_test.sh VARNOK52 GLYPH_FONTS VERSION PYTHON MAKE_FONT_FILES DATE
. "$(dirname "$0")/support/prologue.sh"
tool=$1 glyph_fonts=$2 version=$3 python=$4 script=$5 date=$6
require_tools unshare setpriv bdftopcf
chmod 777 "$work"
mkdir -m 777 "$work/home"
# The other user runs copies: the build's own may lie where only its owner can reach them (a
# clone in a 0700 home).
cp "$glyph_fonts" "$work/glyph-fonts"
cp "$script" "$work/make_font_files.py"
chmod 755 "$work/glyph-fonts"
chmod 644 "$work/make_font_files.py"
glyph_fonts=$work/glyph-fonts script=$work/make_font_files.py

# Root builds as nobody; anyone else as root of a user namespace of their own. Either way under
# another user and host name than the build's.
if [ "$(id -u)" -eq 0 ]; then
  other_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  namespace="unshare --uts"
else
  other_user=""
  namespace="unshare --user --map-root-user --uts"
fi
sleep 1  # another second on the clock than the build's
$namespace sh -c '
  hostname another-builder
  exec "$@"' sh $other_user env -i PATH="$PATH" HOME="$work/home" USER=other LOGNAME=other \
  TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 SOURCE_DATE_EPOCH="$date" sh -c '
  set -e
  umask 077
  cd "$1"
  [ "$(hostname)" = another-builder ] && [ "$(id -u)" != "$2" ] || { echo "not another builder"; exit 1; }
  "$3" "$4" a.bdf a.flf a.tlf a.ramps
  bdftopcf -o a.pcf a.bdf
  "$5" "$6" a.bdf a.ramps --ttf a.ttf --woff2 a.woff2 --otb a.otb --ramp-ttf a.ramp-ttf \
    --ramp-woff2 a.ramp-woff2 >/dev/null' sh \
  "$work" "$(id -u)" "$glyph_fonts" "$version" "$python" "$script" ||
  stop "the font files could not be made as another user"
for format in bdf pcf otb ttf woff2 flf tlf ramp-ttf ramp-woff2; do
  "$tool" export --format $format -o "$work/exported.$format"
  cmp "$work/a.$format" "$work/exported.$format" ||
    stop "the $format font made again differs from the one varnok52 carries"
done
echo "all nine font files made again by another user on another host are the same bytes"
