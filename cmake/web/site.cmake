# The web page: the program compiled with emscripten into a static site in
# build-web/site/ (index.html, index.js, index.wasm). The art, the boards,
# the score and the VGA font come as the sources the native build's tools
# generated (build/generated), so this build needs none of those tools'
# libraries; the module player and its stream library are compiled from
# Debian's source packages, which scripts/setup unpacks in build-web/sources.
set(KORVANE_NATIVE_GENERATED ${CMAKE_SOURCE_DIR}/build/generated
    CACHE PATH "The generated sources of the native build")
set(KORVANE_WEB_SOURCES ${CMAKE_SOURCE_DIR}/build-web/sources
    CACHE PATH "AdPlug's and libbinio's unpacked Debian sources")

set(korvane_generated_sources
  ${KORVANE_NATIVE_GENERATED}/screens/intro_art.cpp
  ${KORVANE_NATIVE_GENERATED}/screens/title_art.cpp
  ${KORVANE_NATIVE_GENERATED}/screens/form_art.cpp
  ${KORVANE_NATIVE_GENERATED}/screens/boards_art.cpp
  ${KORVANE_NATIVE_GENERATED}/screens/drop_off_boards.cpp
  ${KORVANE_NATIVE_GENERATED}/built_in_module.cpp
  ${KORVANE_NATIVE_GENERATED}/vga_font.cpp)
foreach(source IN LISTS korvane_generated_sources)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: the web build takes the generated sources of the "
                        "native build (make web builds it first)")
  endif()
endforeach()
set(korvane_adplug ${KORVANE_WEB_SOURCES}/adplug/src)
set(korvane_binio ${KORVANE_WEB_SOURCES}/libbinio/src)
if(NOT EXISTS ${korvane_adplug}/hsc.cpp OR NOT EXISTS ${korvane_binio}/binio.h.in)
  message(FATAL_ERROR "AdPlug's and libbinio's sources are missing from ${KORVANE_WEB_SOURCES}: "
                      "scripts/setup fetches them")
endif()

# libbinio's configured header, as Debian's package configures it (its
# iostream wrappers left out: nothing here reads streams).
set(ENABLE_STRING 1)
set(ENABLE_IOSTREAM 0)
set(ISO_STDLIB 1)
set(WITH_MATH 1)
set(TYPE_INT "long long")
set(TYPE_FLOAT "long double")
set(korvane_web_include ${CMAKE_BINARY_DIR}/include)
configure_file(${korvane_binio}/binio.h.in ${korvane_web_include}/binio.h @ONLY)
# The player's headers under the name the program includes them by; system
# headers, as the installed ones are, outside our warnings.
file(MAKE_DIRECTORY ${korvane_web_include})
file(CREATE_LINK ${korvane_adplug} ${korvane_web_include}/adplug SYMBOLIC)

# The parts of the two libraries the music uses: the HSC player, the Nuked
# emulator, the file provider; the player registry's database is no part
# of it (src/web/player_database.cpp).
add_library(korvane_web_adplug STATIC
  ${korvane_adplug}/hsc.cpp ${korvane_adplug}/player.cpp ${korvane_adplug}/nemuopl.cpp
  ${korvane_adplug}/nukedopl.c ${korvane_adplug}/fprovide.cpp ${korvane_adplug}/debug.c
  ${korvane_binio}/binio.cpp ${korvane_binio}/binfile.cpp ${korvane_binio}/binstr.cpp)
target_include_directories(korvane_web_adplug SYSTEM PUBLIC ${korvane_web_include} ${korvane_binio}
                           PRIVATE ${korvane_adplug})
# Built as their own build does: C++ of before 2017 (libbinio declares
# `register` variables), and stricmp as configure defines it on Linux.
set_target_properties(korvane_web_adplug PROPERTIES CXX_STANDARD 14)
target_compile_definitions(korvane_web_adplug PRIVATE stricmp=strcasecmp)
target_compile_options(korvane_web_adplug PRIVATE -w)

# The program as on the desktop, minus the terminal and the window.
file(GLOB korvane_web_console CONFIGURE_DEPENDS src/console/*.cpp)
file(GLOB korvane_web_app CONFIGURE_DEPENDS
  src/palette/*.cpp src/screens/*.cpp src/input/*.cpp src/menu/*.cpp
  src/application/*.cpp src/program/*.cpp)
file(GLOB korvane_web_music CONFIGURE_DEPENDS src/music/*.cpp)
list(REMOVE_ITEM korvane_web_music ${CMAKE_SOURCE_DIR}/src/music/sound_card.cpp
     ${CMAKE_SOURCE_DIR}/src/music/standard_error_silenced.cpp)
file(GLOB korvane_web_device CONFIGURE_DEPENDS src/web/*.cpp)

set(korvane_site ${CMAKE_BINARY_DIR}/site)
add_executable(korvane_web_page
  ${korvane_web_console} ${korvane_web_app} ${korvane_web_music} ${korvane_web_device}
  ${CMAKE_SOURCE_DIR}/src/text_mode/text_mode_raster.cpp ${korvane_generated_sources})
target_include_directories(korvane_web_page PRIVATE src)
target_link_libraries(korvane_web_page PRIVATE korvane_web_adplug)
target_compile_options(korvane_web_page PRIVATE ${KORVANE_WARNINGS})
# The page's sound card has no standard error to silence: the fields the
# desktop's card keeps for it stay unused.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/web/browser_sound_card.cpp
                            PROPERTIES COMPILE_OPTIONS -Wno-unused-private-field)
target_compile_definitions(korvane_web_page PRIVATE KORVANE_VERSION="${PROJECT_VERSION}")
# The run's end travels as an exception (-fexceptions: the wasm exceptions
# proposal does not combine with ASYNCIFY in this emscripten); every wait
# suspends the program through ASYNCIFY and gives the browser its thread.
target_compile_options(korvane_web_page PRIVATE -fexceptions)
target_compile_options(korvane_web_adplug PRIVATE -fexceptions)
set(korvane_web_link_options
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=33554432
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  # Debian's emscripten cannot run its HTML minifier; the page is small as it is.
  -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=_main,_korvane_key_down,_korvane_key_up,_korvane_text,_korvane_screen_text,_korvane_render_sound"
  "-sEXPORTED_RUNTIME_METHODS=callMain,FS,UTF8ToString,stringToUTF8,lengthBytesUTF8"
  --pre-js ${CMAKE_SOURCE_DIR}/src/web/page.js
  --shell-file ${CMAKE_SOURCE_DIR}/src/web/shell.html)
target_link_options(korvane_web_page PRIVATE ${korvane_web_link_options})
set_target_properties(korvane_web_page PROPERTIES
  OUTPUT_NAME index SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${korvane_site}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/web/page.js;${CMAKE_SOURCE_DIR}/src/web/shell.html")
