# Installation and the Debian package, in the games section: the program in
# games/ and its manual page in section 6, the manual page and the changelog
# compressed, the README with its pictures, the licence and the copyright file.
include(GNUInstallDirs)

set(KORVANE_INSTALL_GAMESDIR games CACHE STRING "Where the program goes, under the prefix")

# The packaging's changelog names the version it describes; a version bump
# that forgets it would ship a changelog of the previous release.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog korvane_changelog_head LIMIT_COUNT 1)
if(NOT korvane_changelog_head MATCHES "^korvane-appgen \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${korvane_changelog_head}\": "
                      "its first entry must be for version ${PROJECT_VERSION}")
endif()
# So does the manual page's title line.
file(STRINGS ${CMAKE_SOURCE_DIR}/docs/korvane-appgen.6 korvane_manual_title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT korvane_manual_title MATCHES " \"korvane-appgen ${PROJECT_VERSION}\" ")
  message(FATAL_ERROR "docs/korvane-appgen.6 has \"${korvane_manual_title}\": "
                      "its title line must name korvane-appgen ${PROJECT_VERSION}")
endif()

# Compressed as Debian wants them: gzip -9, without name and time stamp, so
# that the package is the same from build to build.
find_program(KORVANE_GZIP gzip REQUIRED)
set(korvane_documents_dir ${CMAKE_BINARY_DIR}/documents)
set(korvane_documents)
foreach(pair IN ITEMS "docs/korvane-appgen.6|korvane-appgen.6.gz" "packaging/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(OUTPUT ${korvane_documents_dir}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${korvane_documents_dir}
    COMMAND ${KORVANE_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${korvane_documents_dir}/${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND korvane_documents ${korvane_documents_dir}/${output})
endforeach()
add_custom_target(korvane_documents ALL DEPENDS ${korvane_documents})

# `make install` and `make deb` build only what they install (the Makefile
# names the targets); the tests are no part of it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS korvane-appgen RUNTIME DESTINATION ${KORVANE_INSTALL_GAMESDIR})
install(FILES ${korvane_documents_dir}/korvane-appgen.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/packaging/copyright ${korvane_documents_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README shows the pictures from docs/screens/: they keep that place.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/screens DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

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
# One paragraph; CPack indents each line by the one blank Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A full-screen program, in a terminal or a window of its own, that takes\n"
    "someone who wants to join the group through its ANSI-art screens, faded\n"
    "in and out through an emulated VGA palette to FM music. The applicant\n"
    "chooses the position applied for (ANSI, ASCII, VGA or musician), answers\n"
    "twelve questions, and the answers go into a plain-text application file\n"
    "in the current directory.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries found in the binary give the runtime dependencies
# (the music player and sound output libraries among them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package carries the program without its debug information.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
