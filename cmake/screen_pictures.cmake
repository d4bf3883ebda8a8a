# Pictures of the screens as a PC shows them (tools/screen_png), and the
# `screens` target that makes the README's pictures in docs/screens from the
# art as it is built: the four kinds of screen and the title halfway through
# its fade-in, at twice the VGA's 720 x 400.
find_package(PNG REQUIRED)
add_executable(korvane_screen_png ${CMAKE_SOURCE_DIR}/tools/screen_png/main.cpp)
target_link_libraries(korvane_screen_png PRIVATE korvane_app korvane_headless korvane_text_mode PNG::PNG)
target_include_directories(korvane_screen_png PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(korvane_screen_png PRIVATE ${KORVANE_WARNINGS})

set(korvane_screen_pictures)
foreach(picture IN ITEMS intro:intro title:title form-ansi:form boards:boards
                         title-fading-in:title-fading-in)
  string(REPLACE ":" ";" parts ${picture})
  list(GET parts 0 screen)
  list(GET parts 1 file)
  list(APPEND korvane_screen_pictures
    COMMAND korvane_screen_png ${screen} ${CMAKE_SOURCE_DIR}/docs/screens/${file}.png 2)
endforeach()
add_custom_target(screens ${korvane_screen_pictures}
  COMMENT "Painting the screens into docs/screens"
  VERBATIM)

# The tool paints a finished screen and the one mid-fade frame at the size
# asked for.
foreach(case IN ITEMS form-vga:1 title-fading-in:2)
  string(REPLACE ":" ";" parts ${case})
  list(GET parts 0 screen)
  list(GET parts 1 scale)
  add_test(NAME screens.PictureOf_${screen}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:korvane_screen_png> -DSCREEN=${screen}
            -DSCALE=${scale} -DOUT=${CMAKE_BINARY_DIR}/picture_${screen}.png
            -P ${CMAKE_SOURCE_DIR}/tools/screen_png/check_picture.cmake)
  set_tests_properties(screens.PictureOf_${screen} PROPERTIES LABELS unit)
endforeach()
