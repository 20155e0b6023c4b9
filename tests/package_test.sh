#!/bin/sh
# The Debian package: cpack builds it from this build, lintian finds no error, no warning and no
# hardening tag in it (in a hardened build), dpkg unpacks it into a scratch root, and the programs, the fonts (in
# fontconfig with Debian's rules, an X server, figlet and toilet) and the man pages work from
# there. Its dependencies must be installed here, as they would be by `dpkg -i` on Debian 12. The
# same build installed into a plain prefix has none of the Debian-only files, and its fonts work
# there too.
# Usage: package_test.sh BUILD_DIR hardened|unhardened
set -eu
build=$(cd "$1" && pwd)
hardening=$2
tests=$(cd "$(dirname "$0")" && pwd)
for needed in cpack cmake dpkg dpkg-deb dpkg-shlibdeps file man lintian fc-list zcat mkfontdir \
  /usr/bin/python3; do
  command -v "$needed" >/dev/null || { echo "FAIL: $needed is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
set -- "$work"/package/varnok52_*.deb
[ -f "$1" ] || fail "cpack wrote no .deb"
deb=$1
file "$deb" | grep -q "Debian binary package" || fail "$deb is no Debian package"

# Errors and warnings fail, and so does any hardening tag at any level in a hardened build; the
# informational and pedantic tags are shown in the test's log. A sanitized build's programs are
# not hardened (its run-time checks and the fortified calls get in each other's way): there the
# hardening tags must be there, which shows the check still sees them.
lintian --fail-on error,warning --pedantic --display-info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
grep -v "running with root privileges" "$work/lintian.log" || true
if [ "$hardening" = hardened ]; then
  ! grep -q hardening "$work/lintian.log" || fail "lintian reports the programs unhardened"
else
  grep -q hardening-no-fortify-functions "$work/lintian.log" ||
    fail "lintian finds an unhardened build hardened: the check cannot be trusted"
  echo "this build is not hardened (sanitizers): lintian's hardening tags above are expected"
fi

for field in Package Version Architecture Maintainer Description Depends Section; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
# Every dependency that dpkg-shlibdeps found is a package installed on this machine.
for dependency in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//'); do
  dpkg-query -W -f='${Status}\n' "$dependency" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $dependency is not installed"
done

# update-fonts-dir keeps the fonts.dir of the PCF's folder current, as in Debian's X font packages.
dpkg-deb -f "$deb" Depends | grep -q "xfonts-utils" || fail "the package does not depend on xfonts-utils"
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
  grep -q "^	update-fonts-dir --x11r7-layout misc$" "$work/control/$script" ||
    fail "the $script does not update the fonts.dir of /usr/share/fonts/X11/misc"
done

root=$work/root
dpkg -x "$deb" "$root"
# Each font file once, where its users look.
installed_fonts="usr/share/fonts/truetype/varnok52/varnok52.ttf
  usr/share/fonts/opentype/varnok52/varnok52.otb usr/share/fonts/X11/misc/varnok52.pcf
  usr/share/varnok52/varnok52.bdf usr/share/varnok52/web/varnok52.woff2
  usr/share/figlet/varnok52.flf usr/share/figlet/varnok52.tlf"
bash_completion=usr/share/bash-completion/completions/varnok52
zsh_completion=usr/share/zsh/vendor-completions/_varnok52
fish_completion=usr/share/fish/vendor_completions.d/varnok52.fish
for path in usr/bin/varnok52 usr/bin/varnok52-demo usr/share/man/man1/varnok52.1.gz \
  usr/share/man/man1/varnok52-demo.1.gz usr/share/doc/varnok52/copyright \
  usr/share/doc/varnok52/changelog.Debian.gz $installed_fonts \
  $bash_completion $zsh_completion $fish_completion; do
  [ -f "$root/$path" ] || fail "the package lacks /$path"
done
# fonts.dir is made by the maintainer scripts, the licence is in the copyright file.
for path in usr/share/fonts/X11/misc/fonts.dir usr/share/doc/varnok52/LICENSE; do
  [ ! -e "$root/$path" ] || fail "the package holds /$path"
done
zcat "$root/usr/share/doc/varnok52/changelog.Debian.gz" | head -1 |
  grep -q "^varnok52 ($(dpkg-deb -f "$deb" Version)) " ||
  fail "changelog.Debian.gz is not for this version"
sh "$(dirname "$0")/help_options_test.sh" "$root/usr/bin/varnok52" \
  "$root/usr/share/man/man1/varnok52.1.gz" "$root/$bash_completion" "$root/$zsh_completion" \
  "$root/$fish_completion" >"$work/completions.log" 2>&1 ||
  { cat "$work/completions.log" >&2; fail "the installed man page or completions miss options"; }

cd "$work"
version=$("$root/usr/bin/varnok52" --version)
[ "$version" = "varnok52 $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "varnok52 --version says \"$version\""
"$root/usr/bin/varnok52" render -o x.png HI || fail "varnok52 render failed"
file x.png | grep -q "PNG image data, 17 x 15, 1-bit colormap" || fail "x.png: $(file x.png)"
for path in $installed_fonts; do
  format=${path##*.}
  "$root/usr/bin/varnok52" export --format "$format" | cmp -s - "$root/$path" ||
    fail "the installed $format font is not what varnok52 export writes"
done

# fontconfig with Debian's own configuration and rules (70-no-bitmaps.conf among them, as on a
# stock Debian 12), its system font folder moved into the scratch root: VARNOK52 is listed once,
# from the TrueType font. Accepted by name in the user's configuration, the bitmap fonts show too.
[ -e /etc/fonts/conf.d/70-no-bitmaps.conf ] || fail "Debian's 70-no-bitmaps.conf is not active"
mkdir -p home/.config/fontconfig
cat >accept-varnok52.conf <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont><acceptfont>
    <pattern><patelt name="family"><string>VARNOK52</string></patelt></pattern>
  </acceptfont></selectfont>
</fontconfig>
EOF
fc_list() { # SYSTEM_FONT_DIR DATA_HOME ROOT [accept]: the files of VARNOK52 fc-list lists
  sed "s|<dir>/usr/share/fonts</dir>|<dir>$1</dir>|; s|>conf.d<|>/etc/fonts/conf.d<|
    s|<cachedir>/var/cache/fontconfig</cachedir>||" /etc/fonts/fonts.conf >fonts.conf
  rm -f home/.config/fontconfig/fonts.conf
  [ "${4:-}" != accept ] || cp accept-varnok52.conf home/.config/fontconfig/fonts.conf
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/cache \
    XDG_DATA_HOME=$2 FONTCONFIG_FILE=$work/fonts.conf fc-list --format '%{family}|%{file}\n' |
    sed -n "s#^VARNOK52|$3/##p" | sort
}
check_fc_list() { # WHAT LISTED WANTED
  [ "$2" = "$3" ] || fail "fc-list with Debian's rules over $1 lists VARNOK52 from
${2:-nothing}
and not just from
$3"
}
check_fc_list "the package's files" "$(fc_list "$root/usr/share/fonts" "$work/none" "$root")" \
  "usr/share/fonts/truetype/varnok52/varnok52.ttf"
check_fc_list "the package's files, VARNOK52 accepted" \
  "$(fc_list "$root/usr/share/fonts" "$work/none" "$root" accept)" \
  "$(printf '%s\n' usr/share/fonts/X11/misc/varnok52.pcf \
    usr/share/fonts/opentype/varnok52/varnok52.otb usr/share/fonts/truetype/varnok52/varnok52.ttf |
    sort)"

# The X server, once the postinst's update-fonts-dir has run (here mkfontdir on a copy of the
# folder as it stands after unpacking).
cp -r "$root/usr/share/fonts/X11/misc" x11-misc
mkfontdir x11-misc
sh "$tests/x11_font_test.sh" x11-misc >x11.log 2>&1 ||
  { cat x11.log >&2; fail "the X server does not list the installed PCF"; }
cat x11.log
/usr/bin/python3 "$tests/figlet_toilet_test.py" "$root/usr/bin/varnok52" "$root/usr/share/figlet" ||
  fail "figlet and toilet do not draw the installed fonts like varnok52 render"

# A plain prefix (as for ~/.local): the same programs and fonts, none of the Debian-only files,
# the licence as it stands, the PCF in a folder of its own with its fonts.dir.
plain=$work/plain
cmake --install "$build" --prefix "$plain" >install.log 2>&1 ||
  { cat install.log >&2; fail "cmake --install failed"; }
for path in share/doc/varnok52/copyright share/doc/varnok52/changelog.Debian.gz share/lintian \
  share/fonts/X11/misc; do
  [ ! -e "$plain/$path" ] || fail "the plain prefix has the Debian-only /$path"
done
for path in bin/varnok52 share/doc/varnok52/LICENSE share/fonts/X11/varnok52/varnok52.pcf \
  share/fonts/X11/varnok52/fonts.dir; do
  [ -f "$plain/$path" ] || fail "the plain prefix lacks /$path"
done
for path in $installed_fonts; do
  case $path in */X11/*) continue ;; esac
  cmp -s "$root/$path" "$plain/${path#usr/}" || fail "the plain prefix lacks /${path#usr/} as packaged"
done
# Installed into ~/.local, the fonts are under XDG_DATA_HOME, where Debian's rules look too.
check_fc_list "a plain prefix as XDG_DATA_HOME" "$(fc_list "$work/none" "$plain/share" "$plain")" \
  "share/fonts/truetype/varnok52/varnok52.ttf"
sh "$tests/x11_font_test.sh" "$plain/share/fonts/X11/varnok52" >x11.log 2>&1 ||
  { cat x11.log >&2; fail "the X server does not list the PCF of the plain prefix"; }
cat x11.log

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/varnok52-demo" </dev/null >demo.out 2>demo.err || status=$?
[ "$status" -eq 1 ] && grep -q "BGI Error: Graphics not initialized" demo.err ||
  fail "varnok52-demo without a display: status $status, $(cat demo.err)"

sh "$tests/man_width_test.sh" "$root/usr/share/man/man1/varnok52.1.gz" \
  "$root/usr/share/man/man1/varnok52-demo.1.gz" || fail "the installed man pages do not fit 80 columns"
for page in varnok52 varnok52-demo; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" | grep -q "^NAME" ||
    fail "$page(1) has no NAME section"
done
echo "$(basename "$deb") installs and runs"
