// The VGA's 8 x 16 text-mode font, indexed by CP437 code: 16 scan lines per
// glyph, top first, bit 7 the leftmost pixel. Read at build time from the
// console font a Debian package ships (generated source).
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

inline constexpr int kGlyphWidthPx = 8;
inline constexpr int kGlyphHeightPx = 16;

using GlyphBits = std::array<std::uint8_t, kGlyphHeightPx>;

const std::array<GlyphBits, 256>& VgaFont();

}  // namespace korvane
