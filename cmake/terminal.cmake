# The terminal's unit tests read key sequences from libvterm's own keyboard
# encoder and render frames into it, so the unit test program links it too.
pkg_check_modules(KORVANE_TERMINAL_VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)

function(korvane_terminal_link_tests)
  if(TARGET unit_tests)
    target_link_libraries(unit_tests PRIVATE PkgConfig::KORVANE_TERMINAL_VTERM)
  endif()
endfunction()
# unit_tests is made after the fragments run.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL korvane_terminal_link_tests)
