# `cpack -G DEB` in the build folder makes a Debian package of what `cmake --install` installs.
set(VARNOK52_PACKAGE_MAINTAINER
    "Seed a51360fe maintainers <maintainers@users.noreply.c-seed-a51360fe.example>"
    CACHE STRING "Maintainer named in the Debian package")
set(VARNOK52_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the package")

# The Debian changelog's newest entry must be this version: a new version needs its entry.
set(debian_changelog ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
file(STRINGS ${debian_changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^varnok52 \\(${PROJECT_VERSION}-${VARNOK52_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins \"${changelog_head}\": add an entry for "
                      "${PROJECT_VERSION}-${VARNOK52_PACKAGE_RELEASE}")
endif()
# What is installed falls in three parts: everything (the unnamed component), the files only the
# Debian package holds (component debian: the copyright file in Debian's format, its changelog,
# lintian's overrides, the PCF in Debian's X11 folder), and those only plain prefixes get
# (component plain: the licence as it stands, the PCF in an X11 folder of its own with its
# fonts.dir, which the package's maintainer scripts make instead).
# `cmake --install` leaves out component debian; the package leaves out component plain.
set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/varnok52)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${package_doc_dir} COMPONENT plain)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${package_doc_dir}
        COMPONENT debian EXCLUDE_FROM_ALL)
varnok52_install_gzipped(${debian_changelog} ${package_doc_dir} RENAME changelog.Debian
                         COMPONENT debian)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME varnok52
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME varnok52)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1996 VGA font demo, text renderer and its pixel font")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "The 1996 VARNOK52 VGA font demo rebuilt on an emulated 640x480x16 VGA\n"
  "screen (varnok52-demo), and varnok52, which draws any text with the font\n"
  "as a palette PNG, text art or SVG, writes the demo screen, shows the whole\n"
  "font on a sheet and exports the font; with completions for bash, zsh and\n"
  "fish.\n"
  ".\n"
  "The font is installed under /usr/share/fonts as TrueType (one square per\n"
  "pixel, crisp at 15 pixels per em and its multiples), as a bitmap-only\n"
  "OpenType font (OTB) and as PCF for X11; for figlet and toilet under\n"
  "/usr/share/figlet; as BDF and, for web pages, WOFF2 under\n"
  "/usr/share/varnok52.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

# No Homepage field: the project has no web site of its own.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARNOK52_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VARNOK52_PACKAGE_RELEASE})
# The run-time libraries the programs link against, found by dpkg-shlibdeps; xfonts-utils for
# the maintainer scripts' update-fonts-dir.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS xfonts-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
                                       ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# One package of everything but the plain prefixes' files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

include(CPack)
