# SDL2, under the sound card and the window: one owner of each subsystem they
# start.
pkg_check_modules(KORVANE_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(korvane_sdl STATIC ${CMAKE_SOURCE_DIR}/src/sdl/sdl_subsystem.cpp)
target_include_directories(korvane_sdl PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(korvane_sdl PUBLIC PkgConfig::KORVANE_SDL2)
target_compile_options(korvane_sdl PRIVATE ${KORVANE_WARNINGS})
