/*
 * Works out a frame's 16 colours once, so a cell's attribute nibbles then simply index the
 * results.
 */
#include "terminal/frame_colours.h"

#include "terminal/colour_map.h"

namespace korvane {

FrameColours ColoursOf(const Frame& frame, ColourMode mode) {
  FrameColours colours;
  for (std::size_t c = 0; c < 16; ++c) {
    colours.rgb[c] = ToRgb8(frame.dac[frame.attribute_palette[c]]);
    // Reads the RGB stored just above, so that must come first.
    colours.value[c] = ColourValue(mode, colours.rgb[c], static_cast<int>(c));
  }
  return colours;
}

}  // namespace korvane
