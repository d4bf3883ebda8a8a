// The title screen: the portrait, the program's short title, the heading and
// the list of positions with ANSI highlighted. It draws onto the screen the
// screen change has just cleared, and leaves the list's cells to the menu.
#include "screens/title.h"

#include "console/console.h"
#include "screens/art.h"
#include "screens/screen_text.h"

namespace korvane {

namespace {

constexpr ScreenText kTitleTexts[] = {
    {14, 3, "korvane appgen", "877FFFF-FFFFFF"},
    {15, 6, "applying for", "877FFFFF-FFF"},
    {9, 10, "[ ....... ansi ....... ]", "8-55DDFFF-5D7F-FFFDD55-8"},
    {9, 12, "[ ....... ascii ....... ]", "8-8877FFF-FFFFF-FFF7788-8"},
    {9, 14, "[ ....... vga ....... ]", "8-8877FFF-FFF-FFF7788-8"},
    {8, 16, "[ ....... musician ....... ]", "8-8877FFF-FFFFFFFF-FFF7788-8"},
};

static_assert(ColoursFitTexts(kTitleTexts));

}  // namespace

void DrawTitleScreen() {
  DrawArt(TitleArt());
  DrawScreenTexts(kTitleTexts);
  TextAttr = 0x07;
  GotoXY(1, 25);
}

}  // namespace korvane
