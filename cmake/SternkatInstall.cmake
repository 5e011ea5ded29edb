# Installing Sternkat like a program of the system: the program into bin/, the help file
# into share/sternkat/ (the help viewer looks there relative to the program, so a moved or
# DESTDIR install finds it too), the German man page into share/man/man6/ and the
# copyright and change log into share/doc/sternkat/; and a Debian package of the same
# through `cpack -G DEB`, which lintian accepts.
include(GNUInstallDirs)

install(TARGETS sternkat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/sternkat.hel
  DESTINATION ${CMAKE_INSTALL_DATADIR}/sternkat)
# The man page and the package's change log go in compressed, as Debian's policy has them.
set(STERNKAT_MAN_GZ ${CMAKE_BINARY_DIR}/sternkat.6.gz)
set(STERNKAT_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
set(STERNKAT_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
add_custom_command(OUTPUT ${STERNKAT_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/man/sternkat.6
    -DTARGET=${STERNKAT_MAN_GZ} -P ${PROJECT_SOURCE_DIR}/cmake/GzipFile.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/man/sternkat.6 VERBATIM)
add_custom_command(OUTPUT ${STERNKAT_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${STERNKAT_DEBIAN_DIR}/changelog
    -DTARGET=${STERNKAT_CHANGELOG_GZ} -P ${PROJECT_SOURCE_DIR}/cmake/GzipFile.cmake
  DEPENDS ${STERNKAT_DEBIAN_DIR}/changelog VERBATIM)
add_custom_target(sternkat_docs ALL DEPENDS ${STERNKAT_MAN_GZ} ${STERNKAT_CHANGELOG_GZ})
install(FILES ${STERNKAT_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${STERNKAT_DEBIAN_DIR}/copyright ${STERNKAT_CHANGELOG_GZ}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sternkat)

set(CPACK_PACKAGE_NAME sternkat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGE_CONTACT "Das Sternkat-Team <team@sternkat.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "catalogue and star map for players of Orvanis (Orvix), in German")
# Each line of the long description within the 80 columns that lintian allows.
set(CPACK_PACKAGE_DESCRIPTION
  "Sternkat keeps the objects of Orvanis turn reports with their coordinates,\n\
imports reports, exchanges catalogues, plans hyperspace jumps and draws a star\n\
map, on an 80x25 terminal screen, with commands for imports, exports and map\n\
pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A companion to a game, not a game itself: no program in /usr/games, so not "games".
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links against (the C++ run-time, terminfo, zlib) become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
