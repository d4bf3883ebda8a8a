// Reads a Linux console font (PSF version 1 or 2, gzip-compressed or not) and
// picks out the 256 glyphs of code page 437 through the font's Unicode table,
// so the font's own glyph order does not matter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

inline constexpr int kPsfGlyphHeight = 16;
using PsfGlyph = std::array<std::uint8_t, kPsfGlyphHeight>;

struct Cp437Font {
  std::array<PsfGlyph, 256> glyphs{};
  // CP437 codes the font has no glyph for; empty for a usable font.
  std::vector<int> missing;
};

// Throws std::runtime_error with a message naming the file when it is not an
// 8 x 16 console font with a Unicode table.
Cp437Font ReadCp437Font(const std::string& path);

}  // namespace korvane
