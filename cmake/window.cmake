# The window device: the VGA text mode in a desktop window on SDL2's video
# and events, linked into the program beside the terminal device.
# The Wayland client library, to ask a compositor for its seat before SDL
# connects (SDL 2.26 crashes on one without).
pkg_check_modules(KORVANE_WINDOW_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)

file(GLOB korvane_window_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/window/*.cpp)
add_library(korvane_window STATIC ${korvane_window_sources})
target_include_directories(korvane_window PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvane_window PUBLIC korvane_platform korvane_text_mode korvane_sdl
                      PkgConfig::KORVANE_WINDOW_WAYLAND)
target_compile_options(korvane_window PRIVATE ${KORVANE_WARNINGS})
target_link_libraries(korvane-appgen PRIVATE korvane_window)

# PNG pictures: the icon, written at build time, and the tests' screenshots.
add_library(korvane_png STATIC ${CMAKE_SOURCE_DIR}/tools/png/png_file.cpp)
target_include_directories(korvane_png PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(korvane_png PUBLIC ZLIB::ZLIB)
target_compile_options(korvane_png PRIVATE ${KORVANE_WARNINGS})

add_executable(window_icon ${CMAKE_SOURCE_DIR}/tools/window_icon/main.cpp)
target_link_libraries(window_icon PRIVATE korvane_window korvane_png)
target_compile_options(window_icon PRIVATE ${KORVANE_WARNINGS})
set(korvane_icon_file ${CMAKE_BINARY_DIR}/generated/korvane-appgen.png)
add_custom_command(OUTPUT ${korvane_icon_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND window_icon ${korvane_icon_file}
  DEPENDS window_icon
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(korvane_icon ALL DEPENDS ${korvane_icon_file})
