# Pictures of the screens as a PC shows them (tools/screen_png), and the
# `screens` target that makes the README's pictures in docs/screens from the
# art as it is built: the four kinds of screen and the title halfway through
# its fade-in, at twice the VGA's 720 x 400.
find_package(PNG REQUIRED)
add_executable(korvane_screen_png ${CMAKE_SOURCE_DIR}/tools/screen_png/main.cpp)
target_link_libraries(korvane_screen_png PRIVATE korvane_app korvane_text_mode PNG::PNG)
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
