// A text of a screen with the colour of each of its characters, and its
// drawing.
#pragma once

#include <span>
#include <string_view>

namespace korvane {

// `colours` holds one hexadecimal digit per character of `text`: the
// foreground on black; "-" marks a blank, written light grey on black like
// the cleared screen.
struct ScreenText {
  int column;
  int row;
  std::string_view text;
  std::string_view colours;
};

// For a static_assert on each screen's table.
constexpr bool ColoursFitTexts(std::span<const ScreenText> texts) {
  for (const ScreenText& text : texts)
    if (text.colours.size() != text.text.size()) return false;
  return true;
}

void DrawScreenText(const ScreenText& text);
void DrawScreenTexts(std::span<const ScreenText> texts);

}  // namespace korvane
