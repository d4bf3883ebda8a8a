# Runs the picture tool (-DTOOL) for one screen (-DSCREEN) at a scale
# (-DSCALE) into -DOUT and passes when it succeeds and the PNG it wrote is
# 720 x 400 times the scale.
execute_process(COMMAND ${TOOL} ${SCREEN} ${OUT} ${SCALE} RESULT_VARIABLE result
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "korvane_screen_png ${SCREEN} failed: ${errors}")
endif()
file(READ ${OUT} header LIMIT 24 HEX)
math(EXPR width "720 * ${SCALE}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR height "400 * ${SCALE}" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING ${header} 0 16 signature)
string(SUBSTRING ${header} 32 8 png_width)
string(SUBSTRING ${header} 40 8 png_height)
math(EXPR png_width "0x${png_width}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR png_height "0x${png_height}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT png_width EQUAL width
   OR NOT png_height EQUAL height)
  message(FATAL_ERROR "${OUT}: not a ${width} x ${height} PNG (${header})")
endif()
