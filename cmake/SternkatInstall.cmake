# Installing Sternkat like a program of the system: the program into bin/, the help file
# into share/sternkat/ (the help viewer looks there relative to the program, so a moved or
# DESTDIR install finds it too) and the German man page into share/man/man6/; and a
# Debian package of the same through `cpack -G DEB`.
include(GNUInstallDirs)

install(TARGETS sternkat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/sternkat.hel
  DESTINATION ${CMAKE_INSTALL_DATADIR}/sternkat)
install(FILES ${PROJECT_SOURCE_DIR}/man/sternkat.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME sternkat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGE_CONTACT "Das Sternkat-Team <team@sternkat.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "catalogue and star map for players of Orvanis (Orvix), in German")
set(CPACK_PACKAGE_DESCRIPTION
  "Sternkat keeps the objects of Orvanis turn reports with their coordinates, imports\n\
reports, exchanges catalogues, plans hyperspace jumps and draws a star map, in an\n\
80x25 terminal screen, with commands for imports, exports and map pictures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the program links against (the C++ run-time, terminfo, zlib) become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
