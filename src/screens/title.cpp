// The title screen: the portrait, the program's short title, the heading and
// the list of positions with ANSI highlighted. It draws onto the screen the
// screen change has just cleared.
#include "screens/title.h"

#include <cstddef>

#include "console/console.h"
#include "screens/art.h"
#include "screens/screen_text.h"

namespace korvane {

namespace {

static_assert(ColoursFitTexts(std::array{kTitleName, kTitleHeading}));

// The colours of the list's first drawing, "[" to "]": the highlighted item
// with magenta dots at both ends and the magenta ramp on its word, the others
// with grey dots and a white word.
static_assert(TitleItem::kDotsPerSide == 7, "the colours below are for seven dots a side");
std::string FirstDrawingColours(const TitleItem& item, bool highlighted) {
  std::string word(item.word.size(), 'F');
  if (highlighted) word.replace(0, 3, "5D7");  // every word has three letters or more
  return highlighted ? "8-55DDFFF-" + word + "-FFFDD55-8" : "8-8877FFF-" + word + "-FFF7788-8";
}

void DrawItem(const TitleItem& item, bool highlighted) {
  const std::string text = "[ " + TitleItemLine(item) + " ]";
  const std::string colours = FirstDrawingColours(item, highlighted);
  DrawScreenText({item.first_dot_column - 2, item.row, text, colours});
}

}  // namespace

std::string TitleItemLine(const TitleItem& item) {
  const std::string dots(TitleItem::kDotsPerSide, '.');
  return dots + " " + std::string(item.word) + " " + dots;
}

void DrawTitleScreen() {
  DrawArt(TitleArt());
  DrawScreenText(kTitleName);
  DrawScreenText(kTitleHeading);
  for (std::size_t i = 0; i < kTitleItems.size(); ++i) DrawItem(kTitleItems[i], i == 0);
  TextAttr = 0x07;
  GotoXY(1, 25);
}

}  // namespace korvane
