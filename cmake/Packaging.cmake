# `cpack -G DEB` in the build folder makes the Debian packages of what `cmake --install` installs:
# fonts-varnok52 (Architecture: all), the fonts fontconfig and X11 find, as Debian ships fonts; and
# varnok52, the programs and every other file, which depends on it.
# The project signs its packages itself, as its LICENSE names it. It owns no domain: its address
# is under its own name in .invalid.
set(VARNOK52_PACKAGE_MAINTAINER "the VARNOK52 authors <authors@varnok52.invalid>")
set(VARNOK52_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages")

# The Debian changelog's newest entry must be this version: a new version needs its entry.
set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${debian_changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^varnok52 \\(${PROJECT_VERSION}-${VARNOK52_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins \"${changelog_head}\": add an entry for "
                      "${PROJECT_VERSION}-${VARNOK52_PACKAGE_RELEASE}")
endif()
# What is installed falls in five parts: the fonts package's files (component fonts), its files
# only a Debian package holds (fonts_debian: its copyright file and changelog, lintian's
# overrides, the PCF in Debian's X11 folder), everything else (the unnamed component), the files
# only varnok52's package holds (debian), and those only plain prefixes get (plain: the licence
# as it stands, the PCF in an X11 folder of its own with its fonts.dir, which the fonts package's
# maintainer scripts make instead). `cmake --install` leaves out fonts_debian and debian; the
# packages leave out plain.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/varnok52
        COMPONENT plain)
foreach(package fonts-varnok52 varnok52)
  if(package STREQUAL "varnok52")
    set(component debian)
  else()
    set(component fonts_debian)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  varnok52_install_gzipped(${debian_changelog} ${CMAKE_INSTALL_DATADIR}/doc/${package}
                           RENAME changelog.Debian COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_NAME varnok52)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's first description line is its summary.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# No Homepage field: the project has no web site of its own.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNOK52_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SOURCE varnok52)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VARNOK52_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL fonts fonts_debian Unspecified debian)

# fonts-varnok52: xfonts-utils for the maintainer scripts' update-fonts-dir.
set(CPACK_DEBIAN_FONTS_PACKAGE_NAME fonts-varnok52)
set(CPACK_DEBIAN_FONTS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_FONTS_PACKAGE_SECTION fonts)
set(CPACK_DEBIAN_FONTS_PACKAGE_DEPENDS xfonts-utils)
set(CPACK_DEBIAN_FONTS_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                             ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
string(CONCAT CPACK_DEBIAN_FONTS_DESCRIPTION
  "pixel font of the 1996 VARNOK52 VGA demo\n"
  "The VARNOK52 font, 15 pixels high with lines 20 pixels apart, as TrueType\n"
  "(the pixels' outlines, crisp at 15 pixels per em and its multiples), as\n"
  "the colour font VARNOK52 Ramp (the demo's grey ramps as two palettes), as\n"
  "a bitmap-only OpenType font (OTB) and as PCF for X11.")

# varnok52: the run-time libraries the programs link against, found by dpkg-shlibdeps, and the
# fonts of this very version.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME varnok52)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS
    "fonts-varnok52 (= ${PROJECT_VERSION}-${VARNOK52_PACKAGE_RELEASE})")
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
  "1996 VGA font demo, text renderer and its pixel font\n"
  "The 1996 VARNOK52 VGA font demo rebuilt on an emulated 640x480x16 VGA\n"
  "screen (varnok52-demo), and varnok52, which draws any text with the font\n"
  "as a PNG, text art or SVG, writes the demo screen, shows the whole\n"
  "font on a sheet and exports the font; with completions for bash, zsh and\n"
  "fish.\n"
  ".\n"
  "The font itself is in fonts-varnok52. This package adds it for figlet and\n"
  "toilet under /usr/share/figlet, and as BDF and, for web pages, WOFF2\n"
  "(plain and VARNOK52 Ramp) under /usr/share/varnok52.")

include(CPack)
cpack_add_component_group(fonts)
cpack_add_component_group(programs)
cpack_add_component(fonts GROUP fonts)
cpack_add_component(fonts_debian GROUP fonts)
cpack_add_component(Unspecified GROUP programs)
cpack_add_component(debian GROUP programs)
