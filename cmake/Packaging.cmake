# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` installs.
set(VARNOK52_PACKAGE_MAINTAINER "VARNOK52 maintainers <maintainers@varnok52.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME varnok52)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VARNOK52 VGA font demo, text renderer and BDF font")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The 1996 VARNOK52 VGA font demo rebuilt on an emulated 640x480x16 VGA screen\n"
  "(varnok52-demo), and varnok52, which draws any text with the font as a palette\n"
  "PNG, text art or SVG, writes the demo screen, and exports the font as a BDF\n"
  "bitmap font, also installed under /usr/share/fonts/varnok52; with completions\n"
  "for bash, zsh and fish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNOK52_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The run-time libraries the programs link against, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
