# `cpack -G DEB` in the build folder makes tessolin_VERSION_ARCH.deb: the program in /usr/games,
# its assets in /usr/share/tessolin, the menu entry, icons, metadata, manual page, licence and
# changes. The same commit gives the same bytes: every file's time is SOURCE_DATE_EPOCH, by
# default the time of the last commit.
include(GNUInstallDirs)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessolin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessolin developers")
set(CPACK_PACKAGE_CONTACT "The Tessolin developers <games@tessolin.org>" CACHE STRING "Maintainer named in the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "colour-flood puzzle of 100 stages")
set(CPACK_PACKAGE_DESCRIPTION "Each stage is a square board of coloured blocks. The region starts at
the starred top-left block, and each tap on one of five colour buttons is one
turn: the region takes that colour, and the blocks of it that touch the region
join it. Clear the board in as few turns as its par for three stars.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from what the program links (dpkg-shlibdeps); the fonts it asks
# fontconfig for are not linked, so they are named. Without a Japanese font the game shows its
# English texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_STRIP_FILES ON)

# The licence and the changes (CHANGELOG.md's released versions in Debian's changelog form).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(GZIP gzip REQUIRED)
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
set(changelog_script ${CMAKE_SOURCE_DIR}/debian/changelog_from_markdown.py)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${Python3_EXECUTABLE} ${changelog_script} ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CPACK_PACKAGE_CONTACT}
    > ${CMAKE_BINARY_DIR}/changelog
  COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${changelog_script} VERBATIM)
add_custom_target(tessolin_changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessolin)

configure_file(${CMAKE_SOURCE_DIR}/cmake/CPackTimes.cmake.in ${CMAKE_BINARY_DIR}/CPackTimes.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackTimes.cmake)
include(CPack)
