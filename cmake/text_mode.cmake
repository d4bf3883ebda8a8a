# The VGA text mode as pixels: the 8 x 16 console font read at build time
# from Debian's console-data package, and the rasteriser that paints frames
# with it (the window device and the screen pictures use both).
set(KORVANE_VGA_FONT /usr/share/consolefonts/default8x16.psf.gz
    CACHE FILEPATH "The VGA 8 x 16 console font (PSF) the text mode is drawn with")
if(NOT EXISTS ${KORVANE_VGA_FONT})
  message(FATAL_ERROR "The VGA font ${KORVANE_VGA_FONT} is missing: install Debian's console-data "
                      "package (scripts/setup does), or set KORVANE_VGA_FONT to an 8 x 16 PSF font.")
endif()

# The font reader needs only the CP437 table of the platform library.
add_library(korvane_psf_font STATIC ${CMAKE_SOURCE_DIR}/tools/vga_font_compiler/psf_font.cpp)
target_include_directories(korvane_psf_font PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(korvane_psf_font PUBLIC korvane_platform ZLIB::ZLIB)
target_compile_options(korvane_psf_font PRIVATE ${KORVANE_WARNINGS})

add_executable(vga_font_compiler ${CMAKE_SOURCE_DIR}/tools/vga_font_compiler/main.cpp)
target_link_libraries(vga_font_compiler PRIVATE korvane_psf_font)
target_compile_options(vga_font_compiler PRIVATE ${KORVANE_WARNINGS})

set(korvane_vga_font_source ${CMAKE_BINARY_DIR}/generated/vga_font.cpp)
add_custom_command(OUTPUT ${korvane_vga_font_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND vga_font_compiler ${KORVANE_VGA_FONT} ${korvane_vga_font_source}
  DEPENDS vga_font_compiler ${KORVANE_VGA_FONT}
  COMMENT "Reading the VGA font ${KORVANE_VGA_FONT}"
  VERBATIM)

add_library(korvane_text_mode STATIC ${CMAKE_SOURCE_DIR}/src/text_mode/text_mode_raster.cpp
                                     ${korvane_vga_font_source})
target_include_directories(korvane_text_mode PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(korvane_text_mode PRIVATE ${KORVANE_WARNINGS})

# A font short of glyphs is refused, naming what it lacks.
add_test(NAME text_mode.FontCompilerRefusesAFontWithoutCp437Glyphs
  COMMAND ${CMAKE_COMMAND} "-DPATTERN=no glyph for 2 of the 256 CP437 characters: 0xB0 0xDB"
          -P ${CMAKE_SOURCE_DIR}/tools/expect_refusal.cmake
          -- $<TARGET_FILE:vga_font_compiler> ${CMAKE_SOURCE_DIR}/tools/fixtures/short_font.psf
             ${CMAKE_BINARY_DIR}/refused_font.cpp)
set_tests_properties(text_mode.FontCompilerRefusesAFontWithoutCp437Glyphs PROPERTIES LABELS unit)
