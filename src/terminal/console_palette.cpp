/*
 * Brings the console's slots in line with a frame's colours, using the caller's palette as the
 * memory between calls of what was already sent.
 */
#include "terminal/console_palette.h"

#include <cstdint>

#include "terminal/colour_map.h"
#include "terminal/escapes.h"

namespace korvane {

int AppendConsolePalette(const std::array<Rgb8, 16>& colours, ConsolePalette& palette,
                         std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  int set = 0;
  for (int pc = 0; pc < 16; ++pc) {
    const int slot = PcToAnsiColour(pc);
    // An empty slot equals no colour, so it is sent. PC colour 1 as (0, 0, 170) appends 40000aa
    // after the prefix.
    if (palette[static_cast<std::size_t>(slot)] == colours[static_cast<std::size_t>(pc)]) continue;
    const Rgb8 c = colours[static_cast<std::size_t>(pc)];
    out += escape::kLinuxPaletteSet;
    out += kHex[slot];
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      out += kHex[v >> 4];
      out += kHex[v & 15];
    }
    palette[static_cast<std::size_t>(slot)] = c;
    ++set;
  }
  return set;
}

}  // namespace korvane
