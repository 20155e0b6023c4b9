#!/bin/sh
# The Debian packages: cpack builds fonts-varnok52 (Architecture: all, the fonts fontconfig and X11
# find) and varnok52 (the programs and the other files, depending on it), both signed by the
# project; lintian finds no error, no warning and no hardening tag in them (in a hardened build),
# dpkg unpacks them into a scratch root, and the programs, the fonts (in fontconfig with Debian's
# rules, an X server, figlet and toilet) and the man pages work from there. Then both are
# installed for real with apt-get, found by fc-list and xlsfonts, and purged, leaving nothing
# behind; the postrm is quiet where the X11 font folder is gone. Their dependencies must be
# installed here, as they would be by `dpkg -i` on Debian 12. The same build installed into a
# plain prefix has none of the Debian-only files, and its fonts work there too.
# Usage: package_test.sh BUILD_DIR hardened|unhardened
. "$(dirname "$0")/support/prologue.sh"
build=$(cd "$1" && pwd)
hardening=$2
tests=$(cd "$(dirname "$0")" && pwd)
require_tools cpack cmake dpkg dpkg-deb dpkg-shlibdeps file man lintian fc-list zcat mkfontdir \
  apt-get flock unshare xlsfonts Xvfb /usr/bin/python3
[ "$(id -u)" -eq 0 ] || stop "installing the packages for real needs root"
installed=
apt_get() { apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
# A failure while the packages are installed purges them: the machine is left as it was.
cleanup() {
  [ -z "$installed" ] || { apt_get purge fonts-varnok52 varnok52 >/dev/null 2>&1 &&
    rm -f "$marker"; }
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; stop "cpack could not build the packages"; }
set -- "$work"/package/fonts-varnok52_*_all.deb "$work"/package/varnok52_*.deb
fonts_deb=$1 deb=$2
for package in "$fonts_deb" "$deb"; do
  [ -f "$package" ] || stop "cpack wrote no $(basename "$package")"
  file "$package" | grep -q "Debian binary package" || stop "$package is no Debian package"
done

# Errors and warnings fail, and so does any hardening tag at any level in a hardened build; the
# informational and pedantic tags are shown in the test's log. A sanitized build's programs are
# not hardened (its run-time checks and the fortified calls get in each other's way): there the
# hardening tags must be there, which shows the check still sees them.
lintian --fail-on error,warning --pedantic --display-info "$fonts_deb" "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; stop "lintian reports errors or warnings"; }
grep -v "running with root privileges" "$work/lintian.log" || true
if [ "$hardening" = hardened ]; then
  ! grep -q hardening "$work/lintian.log" || stop "lintian reports the programs unhardened"
else
  grep -q hardening-no-fortify-functions "$work/lintian.log" ||
    stop "lintian finds an unhardened build hardened: the check cannot be trusted"
  echo "this build is not hardened (sanitizers): lintian's hardening tags above are expected"
fi

# Both packages of one source, signed by the project as its LICENSE names it, at an address under
# its own name.
holder=$(sed -n 's/^Copyright (c) [0-9]* //p' "$tests/../LICENSE")
signed_by_project() { # WHERE SIGNATURE
  case $2 in
    "$holder <"*@*varnok52*">") ;;
    *) stop "$1 is signed \"$2\", not by $holder at an address of varnok52's" ;;
  esac
}
for package in "$fonts_deb" "$deb"; do
  for field in Package Version Architecture Maintainer Description Depends Section Source; do
    [ -n "$(dpkg-deb -f "$package" "$field")" ] || stop "$(basename "$package") has no $field"
  done
  [ "$(dpkg-deb -f "$package" Source)" = varnok52 ] || stop "$(basename "$package") is not of source varnok52"
  signed_by_project "$(basename "$package")'s Maintainer" "$(dpkg-deb -f "$package" Maintainer)"
done
[ "$(dpkg-deb -f "$fonts_deb" Architecture)" = all ] && [ "$(dpkg-deb -f "$fonts_deb" Section)" = fonts ] ||
  stop "fonts-varnok52 is $(dpkg-deb -f "$fonts_deb" Architecture), section $(dpkg-deb -f "$fonts_deb" Section)"
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qx " *fonts-varnok52 (= $version)" ||
  stop "varnok52 does not depend on fonts-varnok52 of its version: $(dpkg-deb -f "$deb" Depends)"
# Every other dependency is a package installed on this machine.
for dependency in $( (dpkg-deb -f "$fonts_deb" Depends; echo ,; dpkg-deb -f "$deb" Depends) |
  tr ',' '\n' | sed 's/(.*//; s/|.*//' | grep -vx " *fonts-varnok52 *"); do
  dpkg-query -W -f='${Status}\n' "$dependency" 2>/dev/null | grep -q "install ok installed" ||
    stop "dependency $dependency is not installed"
done

# update-fonts-dir keeps the fonts.dir of the PCF's folder current, as in Debian's X font packages.
dpkg-deb -f "$fonts_deb" Depends | grep -q "xfonts-utils" ||
  stop "fonts-varnok52 does not depend on xfonts-utils"
dpkg-deb -e "$fonts_deb" "$work/control"
for script in postinst postrm; do
  grep -q "^	update-fonts-dir --x11r7-layout misc$" "$work/control/$script" ||
    stop "the $script does not update the fonts.dir of /usr/share/fonts/X11/misc"
done

root=$work/root
dpkg -x "$fonts_deb" "$root"
dpkg -x "$deb" "$root"
# Each font file once, where its users look, in its package.
package_fonts="usr/share/fonts/truetype/varnok52/varnok52.ttf
  usr/share/fonts/truetype/varnok52/varnok52-ramp.ttf
  usr/share/fonts/opentype/varnok52/varnok52.otb usr/share/fonts/X11/misc/varnok52.pcf"
other_fonts="usr/share/varnok52/varnok52.bdf usr/share/varnok52/web/varnok52.woff2
  usr/share/varnok52/web/varnok52-ramp.woff2
  usr/share/figlet/varnok52.flf usr/share/figlet/varnok52.tlf"
installed_fonts="$package_fonts $other_fonts"
bash_completion=usr/share/bash-completion/completions/varnok52
zsh_completion=usr/share/zsh/vendor-completions/_varnok52
fish_completion=usr/share/fish/vendor_completions.d/varnok52.fish
dpkg-deb -c "$fonts_deb" >"$work/fonts-varnok52.contents"
dpkg-deb -c "$deb" >"$work/varnok52.contents"
holds() { # PACKAGE PATH...: each path is in the package
  package=$1
  shift
  for path in "$@"; do
    grep -q " \./$path\$" "$work/$package.contents" || stop "$package lacks /$path"
  done
}
holds fonts-varnok52 $package_fonts usr/share/doc/fonts-varnok52/copyright \
  usr/share/doc/fonts-varnok52/changelog.Debian.gz
holds varnok52 usr/bin/varnok52 usr/bin/varnok52-demo usr/share/man/man1/varnok52.1.gz \
  usr/share/man/man1/varnok52-demo.1.gz usr/share/doc/varnok52/copyright \
  usr/share/doc/varnok52/changelog.Debian.gz $other_fonts \
  $bash_completion $zsh_completion $fish_completion
! grep -q "usr/bin\|figlet\|usr/share/varnok52" "$work/fonts-varnok52.contents" ||
  stop "fonts-varnok52 holds more than fonts"
! grep -q "usr/share/fonts" "$work/varnok52.contents" || stop "varnok52 holds fonts of fonts-varnok52"
# fonts.dir is made by the maintainer scripts, the licence is in the copyright file.
for path in usr/share/fonts/X11/misc/fonts.dir usr/share/doc/varnok52/LICENSE; do
  [ ! -e "$root/$path" ] || stop "the package holds /$path"
done
for package in fonts-varnok52 varnok52; do
  changelog=$root/usr/share/doc/$package/changelog.Debian.gz
  zcat "$changelog" | head -1 | grep -q "^varnok52 ($version) " ||
    stop "$package's changelog.Debian.gz is not for this version"
  signed_by_project "$package's changelog" "$(zcat "$changelog" | sed -n 's/^ -- \(.*>\)  .*/\1/p' | head -1)"
  signed_by_project "$package's copyright" \
    "$(sed -n 's/^Upstream-Contact: //p' "$root/usr/share/doc/$package/copyright")"
done
sh "$(dirname "$0")/help_options_test.sh" "$root/usr/bin/varnok52" \
  "$root/usr/share/man/man1/varnok52.1.gz" "$root/$bash_completion" "$root/$zsh_completion" \
  "$root/$fish_completion" >"$work/completions.log" 2>&1 ||
  { cat "$work/completions.log" >&2; stop "the installed man page or completions miss options"; }

cd "$work"
said=$("$root/usr/bin/varnok52" --version)
[ "$said" = "varnok52 ${version%-*}" ] || stop "varnok52 --version says \"$said\""
"$root/usr/bin/varnok52" render -o x.png HI || stop "varnok52 render failed"
file x.png | grep -q "PNG image data, 17 x 15, 1-bit grayscale" || stop "x.png: $(file x.png)"
for path in $installed_fonts; do
  format=${path##*.}
  case $path in */varnok52-ramp.*) format=ramp-$format ;; esac
  "$root/usr/bin/varnok52" export --format "$format" | cmp -s - "$root/$path" ||
    stop "the installed $format font is not what varnok52 export writes"
done

# fontconfig with Debian's own configuration and rules (70-no-bitmaps.conf among them, as on a
# stock Debian 12), its system font folder moved into the scratch root: VARNOK52 is listed once,
# from the TrueType font. Accepted by name in the user's configuration, the bitmap fonts show too.
[ -e /etc/fonts/conf.d/70-no-bitmaps.conf ] || stop "Debian's 70-no-bitmaps.conf is not active"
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
  [ "$2" = "$3" ] || stop "fc-list with Debian's rules over $1 lists VARNOK52 from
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
  { cat x11.log >&2; stop "the X server does not list the installed PCF"; }
cat x11.log
/usr/bin/python3 "$tests/figlet_toilet_test.py" "$root/usr/bin/varnok52" "$root/usr/share/figlet" ||
  stop "figlet and toilet do not draw the installed fonts like varnok52 render"

# A plain prefix (as for ~/.local): the same programs and fonts, none of the Debian-only files,
# the licence as it stands, the PCF in a folder of its own with its fonts.dir.
plain=$work/plain
cmake --install "$build" --prefix "$plain" >install.log 2>&1 ||
  { cat install.log >&2; stop "cmake --install failed"; }
for path in share/doc/fonts-varnok52 share/doc/varnok52/copyright share/doc/varnok52/changelog.Debian.gz share/lintian \
  share/fonts/X11/misc; do
  [ ! -e "$plain/$path" ] || stop "the plain prefix has the Debian-only /$path"
done
for path in bin/varnok52 share/doc/varnok52/LICENSE share/fonts/X11/varnok52/varnok52.pcf \
  share/fonts/X11/varnok52/fonts.dir; do
  [ -f "$plain/$path" ] || stop "the plain prefix lacks /$path"
done
for path in $installed_fonts; do
  case $path in */X11/*) continue ;; esac
  cmp -s "$root/$path" "$plain/${path#usr/}" || stop "the plain prefix lacks /${path#usr/} as packaged"
done
# Installed into ~/.local, the fonts are under XDG_DATA_HOME, where Debian's rules look too.
check_fc_list "a plain prefix as XDG_DATA_HOME" "$(fc_list "$work/none" "$plain/share" "$plain")" \
  "share/fonts/truetype/varnok52/varnok52.ttf"
sh "$tests/x11_font_test.sh" "$plain/share/fonts/X11/varnok52" >x11.log 2>&1 ||
  { cat x11.log >&2; stop "the X server does not list the PCF of the plain prefix"; }
cat x11.log

status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/varnok52-demo" </dev/null >demo.out 2>demo.err || status=$?
[ "$status" -eq 1 ] && grep -q "BGI Error: Graphics not initialized" demo.err ||
  stop "varnok52-demo without a display: status $status, $(cat demo.err)"

sh "$tests/man_width_test.sh" "$root/usr/share/man/man1/varnok52.1.gz" \
  "$root/usr/share/man/man1/varnok52-demo.1.gz" || stop "the installed man pages do not fit 80 columns"
for page in varnok52 varnok52-demo; do
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" | grep -q "^NAME" ||
    stop "$page(1) has no NAME section"
done
# The postrm where /usr/share/fonts/X11/misc is gone (as after the removal on a system that had no
# other X font there): nothing to update, nothing said.
status=0
unshare -m sh -c 'mount -t tmpfs tmpfs /usr/share/fonts/X11 && sh "$1" purge' sh \
  "$work/control/postrm" >postrm.log 2>&1 || status=$?
[ "$status" -eq 0 ] && [ ! -s postrm.log ] ||
  stop "the postrm without /usr/share/fonts/X11/misc: status $status, $(cat postrm.log)"

# Installed for real with apt-get, then purged. One run at a time on this machine: another one's
# purge would take away what this one checks.
exec 9>/tmp/varnok52-package-test.lock
flock -w 900 9 || stop "another run's package test holds /tmp/varnok52-package-test.lock"
# What an earlier run installed and could not purge (killed by a timeout) is purged first; an
# install of anyone else's is left alone.
marker=/var/tmp/varnok52-package-test.installed
if [ -e "$marker" ]; then
  apt_get purge fonts-varnok52 varnok52 >/dev/null 2>&1 || stop "cannot purge an earlier run's packages"
  rm -f "$marker"
fi
for package in fonts-varnok52 varnok52; do
  case $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) in
    "" | not-installed) ;;
    *) stop "$package is installed already: the test would take it away" ;;
  esac
done
cat fonts-varnok52.contents varnok52.contents | awk '{ print $6 }' | sed 's|^\.||; s|/$||' |
  sort -u >paths
misc=/usr/share/fonts/X11/misc
snapshot() { # what the packages' paths and the X11 folder's index hold
  while read -r path; do [ ! -e "$path" ] || echo "$path"; done <paths
  for index in "$misc/fonts.dir" "$misc/fonts.scale" "$misc/fonts.alias"; do
    [ ! -e "$index" ] || md5sum "$index"
  done
}
snapshot >before
installed=yes
: >"$marker"
apt_get install "$fonts_deb" "$deb" >install.log 2>&1 ||
  { cat install.log >&2; stop "apt-get cannot install the packages"; }
listed=$(fc-list --format '%{family}|%{file}\n' | grep varnok52 | sort)
[ "$listed" = "VARNOK52 Ramp|/usr/share/fonts/truetype/varnok52/varnok52-ramp.ttf
VARNOK52|/usr/share/fonts/truetype/varnok52/varnok52.ttf" ] ||
  stop "fc-list with the packages installed lists ${listed:-nothing}"
sh "$tests/x11_font_test.sh" "$misc" >x11.log 2>&1 ||
  { cat x11.log >&2; stop "the X server does not list the installed PCF"; }
cat x11.log
figlet -f varnok52 HI >/dev/null && toilet -f varnok52 HI >/dev/null ||
  stop "figlet and toilet do not find the installed fonts"
[ "$(varnok52 --version)" = "varnok52 ${version%-*}" ] || stop "the installed varnok52 is not this one"
apt_get purge fonts-varnok52 varnok52 >purge.log 2>&1 ||
  { cat purge.log >&2; stop "apt-get cannot purge the packages"; }
installed=
rm -f "$marker"
! grep -i "warn\|error\|update-fonts-dir" purge.log || stop "purging the packages is not quiet"
snapshot >after
diff before after >left || stop "the purged packages leave behind (> left, < taken away):
$(cat left)"
echo "$(basename "$fonts_deb") and $(basename "$deb") install, run and purge"
