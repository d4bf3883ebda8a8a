// Code page 437 both ways, over its whole domain.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvane {
namespace {

// Each of the 256 codes goes to a glyph, to UTF-8 and back to its byte. The set proves that no two
// codes from 1 up share a glyph, which the way back needs to be unambiguous.
TEST(Cp437, EveryCodeIsAPrintableGlyphThatMapsBack) {
  std::set<char32_t> seen;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const char32_t glyph = Cp437ToUnicode(byte);
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0))
        << "code " << code << " is a control";
    std::string utf8;
    AppendUtf8(utf8, glyph);
    EXPECT_EQ(Cp437ToUtf8(byte), utf8) << "code " << code;
    // Code 0 must skip the insert too: 0x20 later adds the same blank and would then fail as a
    // duplicate.
    if (code == 0) continue;  // shows as the blank, which is 0x20 when typed
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " shares its glyph";
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << "code " << code;
  }
}

TEST(Cp437, KnownGlyphs) {
  const std::pair<int, char32_t> cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x10, U'►'}, {0x11, U'◄'}, {0x1F, U'▼'},
      {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0xB0, U'░'}, {0xC9, U'╔'},
      {0xDB, U'█'}, {0xE1, U'ß'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, glyph] : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(code)), glyph) << "code " << code;
  }
}

TEST(Cp437, TypedCharactersWithoutAByteAreNothing) {
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'日'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(0x1F600), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\r'), std::nullopt);
  // Byte 0x7F shows the house glyph, so the control character U+007F has no byte of its own.
  EXPECT_EQ(UnicodeToCp437(0x7F), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);  // typed for the sharp s it looks like
}

}  // namespace
}  // namespace korvane
