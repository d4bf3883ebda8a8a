# The screens' pictures (art/*.ans) and the drop-off board list
# (data/boards.conf), checked and compiled into C++ sources at build time. A
# picture cell outside its screen's rules, or a board that does not fit the
# screen, fails the build with the file, the cell or the line.
set(korvane_screens_generated ${CMAKE_BINARY_DIR}/generated/screens)

add_executable(korvane_art_compiler ${CMAKE_SOURCE_DIR}/tools/art_compiler/main.cpp)
target_link_libraries(korvane_art_compiler PRIVATE korvane_build_tools)
target_compile_options(korvane_art_compiler PRIVATE ${KORVANE_WARNINGS})

add_executable(korvane_boards_compiler ${CMAKE_SOURCE_DIR}/tools/boards_compiler/main.cpp)
target_link_libraries(korvane_boards_compiler PRIVATE korvane_build_tools)
target_compile_options(korvane_boards_compiler PRIVATE ${KORVANE_WARNINGS})

set(korvane_screens_sources)
foreach(screen IN ITEMS intro title form boards)
  set(output ${korvane_screens_generated}/${screen}_art.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${korvane_screens_generated}
    COMMAND korvane_art_compiler ${screen} art/${screen}.ans ${output}
    DEPENDS korvane_art_compiler ${CMAKE_SOURCE_DIR}/art/${screen}.ans
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Checking and compiling art/${screen}.ans"
    VERBATIM)
  list(APPEND korvane_screens_sources ${output})
endforeach()

set(output ${korvane_screens_generated}/drop_off_boards.cpp)
add_custom_command(OUTPUT ${output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${korvane_screens_generated}
  COMMAND korvane_boards_compiler data/boards.conf ${output}
  DEPENDS korvane_boards_compiler ${CMAKE_SOURCE_DIR}/data/boards.conf
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Checking and compiling data/boards.conf"
  VERBATIM)
list(APPEND korvane_screens_sources ${output})

target_sources(korvane_app PRIVATE ${korvane_screens_sources})

# The build's refusals, run on small bad inputs: the tool must fail and name
# the cell or the line.
set(korvane_screens_fixtures ${CMAKE_SOURCE_DIR}/tools/fixtures)
function(korvane_expect_refusal name pattern)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DPATTERN=${pattern} -P ${CMAKE_SOURCE_DIR}/tools/expect_refusal.cmake
            -- ${ARGN}
    WORKING_DIRECTORY ${korvane_screens_fixtures})
  set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()
# The rules as the art compiler prints them for painting tools.
add_test(NAME screens.ArtCompilerPrintsAScreensRules
  COMMAND korvane_art_compiler --rules form)
set_tests_properties(screens.ArtCompilerPrintsAScreensRules PROPERTIES LABELS unit
  PASS_REGULAR_EXPRESSION
  "region 55 80 2 2 DBDFDCDDDEB0B1B2 050D070F087F78\nregion 57 80 3 3 [^\n]*\n(region [^\n]*\n)*region 60 80 5 5 [^\n]*\n(region [^\n]*\n)*region 53 80 23 23 [^\n]*\nregion 5 79 23 24 [^\n]*\nfree 5 52 3 22\nfree 1 80 25 25\n$")
# The art files are what the painter paints (tools/art_painter): a picture
# edited by hand without its composition or touches is caught here. The
# painter is Python, so a sanitizer build has nothing to add to it.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "python3 not found: the art painter's check is left out")
elseif(NOT KORVANE_SANITIZE)
  add_test(NAME screens.ArtPainterPaintsTheArtFilesAsCommitted
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/art_painter/paint.py --check
            --compiler $<TARGET_FILE:korvane_art_compiler>)
  set_tests_properties(screens.ArtPainterPaintsTheArtFilesAsCommitted PROPERTIES LABELS unit)
endif()
korvane_expect_refusal(screens.ArtCompilerRefusesArtInTheFormTextArea
  "bad_form[.]ans: cell [(]30,12[)]: lies in the text area"
  $<TARGET_FILE:korvane_art_compiler> form bad_form.ans ${CMAKE_BINARY_DIR}/refused_form.cpp)
korvane_expect_refusal(screens.ArtCompilerRefusesAForbiddenCharacter
  "bad_boards[.]ans: cell [(]5,6[)]: character 0xDB is not allowed in the figure"
  $<TARGET_FILE:korvane_art_compiler> boards bad_boards.ans ${CMAKE_BINARY_DIR}/refused_boards.cpp)
korvane_expect_refusal(screens.BoardsCompilerRefusesALongName
  "bad_boards[.]conf:4: board name \"[^\"]*\" is 20 characters long"
  $<TARGET_FILE:korvane_boards_compiler> bad_boards.conf ${CMAKE_BINARY_DIR}/refused_boards.cpp)

# A look at each finished screen without a run (tools/screen_preview).
add_executable(korvane_screen_preview ${CMAKE_SOURCE_DIR}/tools/screen_preview/main.cpp)
target_link_libraries(korvane_screen_preview PRIVATE korvane_app korvane_headless)
target_include_directories(korvane_screen_preview PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(korvane_screen_preview PRIVATE ${KORVANE_WARNINGS})
