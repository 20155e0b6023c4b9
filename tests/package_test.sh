#!/bin/sh
# The Debian package: cpack builds it from this build, lintian finds no error and no warning in
# it, dpkg unpacks it into a scratch root, and the programs, the fonts and the man pages work from
# there. Its dependencies must be installed here, as they would be by `dpkg -i` on Debian 12.
# Usage: package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
for needed in cpack dpkg dpkg-deb dpkg-shlibdeps file man lintian fc-list zcat; do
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

# Errors and warnings fail; the informational tags are shown in the test's log.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
grep -v "running with root privileges" "$work/lintian.log" || true

for field in Package Version Architecture Maintainer Description Depends Section; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
# Every dependency that dpkg-shlibdeps found is a package installed on this machine.
for dependency in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//'); do
  dpkg-query -W -f='${Status}\n' "$dependency" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $dependency is not installed"
done

root=$work/root
dpkg -x "$deb" "$root"
fonts=usr/share/fonts/varnok52
bash_completion=usr/share/bash-completion/completions/varnok52
zsh_completion=usr/share/zsh/vendor-completions/_varnok52
fish_completion=usr/share/fish/vendor_completions.d/varnok52.fish
for path in usr/bin/varnok52 usr/bin/varnok52-demo usr/share/man/man1/varnok52.1.gz \
  usr/share/man/man1/varnok52-demo.1.gz usr/share/doc/varnok52/copyright \
  usr/share/doc/varnok52/changelog.Debian.gz $fonts/varnok52.bdf $fonts/varnok52.pcf \
  $fonts/varnok52.otb $fonts/varnok52.ttf $fonts/varnok52.woff2 \
  usr/share/fonts/truetype/varnok52/varnok52.ttf usr/share/fonts/opentype/varnok52/varnok52.otb \
  $bash_completion $zsh_completion $fish_completion; do
  [ -f "$root/$path" ] || fail "the package lacks /$path"
done
zcat "$root/usr/share/doc/varnok52/changelog.Debian.gz" | head -1 |
  grep -q "^varnok52 ($(dpkg-deb -f "$deb" Version)) " ||
  fail "changelog.Debian.gz is not for this version"
sh "$(dirname "$0")/help_options_test.sh" "$root/usr/bin/varnok52" \
  "$root/usr/share/man/man1/varnok52.1.gz" "$root/$bash_completion" "$root/$zsh_completion" \
  "$root/$fish_completion" >completions.log 2>&1 ||
  { cat completions.log >&2; fail "the installed man page or completions miss options"; }

cd "$work"
version=$("$root/usr/bin/varnok52" --version)
[ "$version" = "varnok52 $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "varnok52 --version says \"$version\""
"$root/usr/bin/varnok52" render -o x.png HI || fail "varnok52 render failed"
file x.png | grep -q "PNG image data, 17 x 15, 4-bit colormap" || fail "x.png: $(file x.png)"
for format in bdf pcf otb ttf woff2; do
  "$root/usr/bin/varnok52" export --format $format | cmp -s - "$root/$fonts/varnok52.$format" ||
    fail "the installed $format font is not what varnok52 export writes"
done

# fontconfig finds the fonts in the scratch root, in the folders the package put them in.
cat >fonts.conf <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$root/usr/share/fonts</dir>
  <cachedir>$work/fontconfig-cache</cachedir>
</fontconfig>
EOF
FONTCONFIG_FILE=$work/fonts.conf fc-list --format '%{family}|%{file}\n' >fc-list.txt
for path in truetype/varnok52/varnok52.ttf opentype/varnok52/varnok52.otb varnok52/varnok52.ttf \
  varnok52/varnok52.otb varnok52/varnok52.pcf; do
  grep -qx "VARNOK52|$root/usr/share/fonts/$path" fc-list.txt ||
    { cat fc-list.txt >&2; fail "fc-list does not list VARNOK52 in /usr/share/fonts/$path"; }
done
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/varnok52-demo" </dev/null >demo.out 2>demo.err || status=$?
[ "$status" -eq 1 ] && grep -q "BGI Error: Graphics not initialized" demo.err ||
  fail "varnok52-demo without a display: status $status, $(cat demo.err)"

for page in varnok52 varnok52-demo; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
    >"$page.txt" 2>"$page.warnings"
  [ ! -s "$page.warnings" ] || { cat "$page.warnings" >&2; fail "man warns about $page(1)"; }
  grep -q "^NAME" "$page.txt" || fail "$page(1) has no NAME section"
done
echo "$(basename "$deb") installs and runs"
