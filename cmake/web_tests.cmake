# The web page's parts that the native build tests: its key table in the unit
# tests, and the whole page in headless Chromium (label `web`, make test runs
# them after `make web`), against the native program's run of the same keys
# (tests/web/native_run.cpp) and the native pictures of the screens.
add_library(korvane_web_keys STATIC ${CMAKE_SOURCE_DIR}/src/web/web_keys.cpp)
target_include_directories(korvane_web_keys PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvane_web_keys PUBLIC korvane_platform)
target_compile_options(korvane_web_keys PRIVATE ${KORVANE_WARNINGS})

add_executable(korvane_web_native_run ${CMAKE_SOURCE_DIR}/tests/web/native_run.cpp)
target_link_libraries(korvane_web_native_run PRIVATE korvane_app korvane_headless)
target_compile_options(korvane_web_native_run PRIVATE ${KORVANE_WARNINGS})

find_program(KORVANE_NODE NAMES node nodejs)
if(KORVANE_NODE)
  set(korvane_web_site ${CMAKE_SOURCE_DIR}/build-web/site)
  set(korvane_web_test_tools
    --site ${korvane_web_site} --native-run $<TARGET_FILE:korvane_web_native_run>
    --screen-png $<TARGET_FILE:korvane_screen_png>)
  foreach(position IN ITEMS ansi ascii vga musician)
    add_test(NAME web.WholeRun_${position}
      COMMAND ${KORVANE_NODE} ${CMAKE_SOURCE_DIR}/tests/web/whole_run_test.js ${position}
              ${korvane_web_test_tools})
  endforeach()
  add_test(NAME web.LivePage
    COMMAND ${KORVANE_NODE} ${CMAKE_SOURCE_DIR}/tests/web/live_page_test.js --site ${korvane_web_site})
  get_property(korvane_web_tests DIRECTORY PROPERTY TESTS)
  list(FILTER korvane_web_tests INCLUDE REGEX "^web[.]")
  set_tests_properties(${korvane_web_tests} PROPERTIES LABELS web TIMEOUT 180)
endif()
