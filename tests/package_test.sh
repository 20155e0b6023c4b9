#!/bin/sh
# The Debian package: cpack builds it from this build, dpkg unpacks it into a scratch root, and
# the programs, the font and the man pages work from there. Its dependencies must be installed
# here, as they would be by `dpkg -i` on Debian 12.
# Usage: package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
for needed in cpack dpkg dpkg-deb dpkg-shlibdeps file man; do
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

for field in Package Version Architecture Maintainer Description Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
# Every dependency that dpkg-shlibdeps found is a package installed on this machine.
for dependency in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//'); do
  dpkg-query -W -f='${Status}\n' "$dependency" 2>/dev/null | grep -q "install ok installed" ||
    fail "dependency $dependency is not installed"
done

root=$work/root
dpkg -x "$deb" "$root"
bash_completion=usr/share/bash-completion/completions/varnok52
zsh_completion=usr/share/zsh/vendor-completions/_varnok52
fish_completion=usr/share/fish/vendor_completions.d/varnok52.fish
for path in usr/bin/varnok52 usr/bin/varnok52-demo usr/share/fonts/varnok52/varnok52.bdf \
  usr/share/man/man1/varnok52.1 usr/share/man/man1/varnok52-demo.1 \
  $bash_completion $zsh_completion $fish_completion; do
  [ -f "$root/$path" ] || fail "the package lacks /$path"
done
sh "$(dirname "$0")/completions_test.sh" "$root/usr/bin/varnok52" "$root/$bash_completion" \
  "$root/$zsh_completion" "$root/$fish_completion" >completions.log 2>&1 ||
  { cat completions.log >&2; fail "the installed completions do not work"; }

cd "$work"
version=$("$root/usr/bin/varnok52" --version)
[ "$version" = "varnok52 $(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')" ] ||
  fail "varnok52 --version says \"$version\""
"$root/usr/bin/varnok52" render -o x.png HI || fail "varnok52 render failed"
file x.png | grep -q "PNG image data, 17 x 15, 4-bit colormap" || fail "x.png: $(file x.png)"
"$root/usr/bin/varnok52" export | cmp -s - "$root/usr/share/fonts/varnok52/varnok52.bdf" ||
  fail "the installed font is not what varnok52 export writes"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/varnok52-demo" </dev/null >demo.out 2>demo.err || status=$?
[ "$status" -eq 1 ] && grep -q "BGI Error: Graphics not initialized" demo.err ||
  fail "varnok52-demo without a display: status $status, $(cat demo.err)"

for page in varnok52 varnok52-demo; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1" \
    >"$page.txt" 2>"$page.warnings"
  [ ! -s "$page.warnings" ] || { cat "$page.warnings" >&2; fail "man warns about $page(1)"; }
  grep -q "^NAME" "$page.txt" || fail "$page(1) has no NAME section"
done
echo "$(basename "$deb") installs and runs"
