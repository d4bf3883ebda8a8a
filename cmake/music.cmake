# The background music: the module player library, the sound card, and the
# built-in module compiled from its score at build time.
pkg_check_modules(ADPLUG REQUIRED IMPORTED_TARGET adplug)
target_link_libraries(korvane_music PRIVATE PkgConfig::ADPLUG korvane_sdl)

# The score compiler, as a library (the unit tests use it too) and a tool.
add_library(korvane_score STATIC ${CMAKE_SOURCE_DIR}/tools/score_compiler/score_compiler.cpp)
target_include_directories(korvane_score PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(korvane_score PRIVATE ${KORVANE_WARNINGS})
add_executable(score_compiler ${CMAKE_SOURCE_DIR}/tools/score_compiler/main.cpp)
target_link_libraries(score_compiler PRIVATE korvane_score)
target_compile_options(score_compiler PRIVATE ${KORVANE_WARNINGS})

set(korvane_score_file ${CMAKE_SOURCE_DIR}/music/korvane.score)
set(korvane_module_file ${CMAKE_BINARY_DIR}/generated/korvane.hsc)
set(korvane_module_source ${CMAKE_BINARY_DIR}/generated/built_in_module.cpp)
add_custom_command(
  OUTPUT ${korvane_module_file} ${korvane_module_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND score_compiler ${korvane_score_file} ${korvane_module_file} ${korvane_module_source}
  DEPENDS score_compiler ${korvane_score_file}
  COMMENT "Compiling the score music/korvane.score"
  VERBATIM)
target_sources(korvane_music PRIVATE ${korvane_module_source})

# The musician's listening aid (not part of the program): renders a module to
# a WAV file and prints its levels, the whole or one voice at a time.
add_library(korvane_module_tools STATIC ${CMAKE_SOURCE_DIR}/tools/render_module/module_solo.cpp)
target_link_libraries(korvane_module_tools PUBLIC korvane_score)
target_compile_options(korvane_module_tools PRIVATE ${KORVANE_WARNINGS})
add_executable(render_module ${CMAKE_SOURCE_DIR}/tools/render_module/main.cpp)
target_link_libraries(render_module PRIVATE korvane_music korvane_module_tools)
target_compile_options(render_module PRIVATE ${KORVANE_WARNINGS})
