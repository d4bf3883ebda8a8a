// Texts are written in runs of one colour, each run after its own TextAttr.
#include "screens/screen_text.h"

#include <cstdint>

#include "console/console.h"

namespace korvane {

namespace {

constexpr std::uint8_t kBlankAttr = 0x07;

// "-" falls through to 0x07, the same attribute as "7"; lower-case digits end there too.
std::uint8_t AttrOf(char colour) {
  if (colour >= '0' && colour <= '9') return static_cast<std::uint8_t>(colour - '0');
  if (colour >= 'A' && colour <= 'F') return static_cast<std::uint8_t>(colour - 'A' + 10);
  return kBlankAttr;
}

}  // namespace

// "877FFFF-FFFFFF" over "korvane appgen" makes five writes: "k", "or", "vane", the blank,
// "appgen". The colours must be at least as long as the text, as they are indexed unchecked; an
// empty text only moves the cursor.
void DrawScreenText(const ScreenText& text) {
  GotoXY(text.column, text.row);
  std::size_t start = 0;
  while (start < text.text.size()) {
    const std::uint8_t attr = AttrOf(text.colours[start]);
    std::size_t end = start + 1;
    while (end < text.text.size() && AttrOf(text.colours[end]) == attr) ++end;
    TextAttr = attr;
    WriteText(text.text.substr(start, end - start));
    start = end;
  }
}

void DrawScreenTexts(std::span<const ScreenText> texts) {
  for (const ScreenText& text : texts) DrawScreenText(text);
}

}  // namespace korvane
