# Installation and the Debian package: the program, its manual page, and the
# README with the licence and the art credits.
include(GNUInstallDirs)

install(TARGETS korvane-appgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/korvane-appgen.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/screens)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The desktop's menu entry, which starts the program in its window, and the
# window's icon (drawn at build time in cmake/window.cmake).
install(FILES ${CMAKE_SOURCE_DIR}/data/korvane-appgen.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/generated/korvane-appgen.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane-appgen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Korvane <apply@korvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application generator of the Korvane art group")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Full-screen terminal program that takes an applicant through the group's\n ANSI-art screens and FM music, asks twelve questions and writes the\n application file.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries found in the binary give the runtime dependencies
# (the music player and sound output libraries among them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
