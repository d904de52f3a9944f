# `cpack -G DEB` in the build folder makes tessolin_VERSION_ARCH.deb: the program in /usr/bin,
# its assets in /usr/share/tessolin, the menu entry, icons, metadata and manual page.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessolin developers")
set(CPACK_PACKAGE_CONTACT "The Tessolin developers <games@tessolin.org>" CACHE STRING "Maintainer named in the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour-flood puzzle of 100 stages")
set(CPACK_PACKAGE_DESCRIPTION "Each stage is a square board of coloured blocks. The region starts at the
starred top-left block, and each tap on one of five colour buttons is one turn: the region
takes that colour, and the blocks of it that touch the region join it. Clear the board in as
few turns as its par for three stars.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TESSOLIN_HOMEPAGE})
# The libraries come from what the program links (dpkg-shlibdeps); the fonts it asks
# fontconfig for are not linked, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)
include(CPack)
