// The opening screen: the group's logo with the program's name and version
// set into its lower left part, and the prompt under it.
#include "screens/intro.h"

#include "console/console.h"
#include "screens/art.h"
#include "screens/screen_text.h"

namespace korvane {

namespace {

constexpr ScreenText kIntroTexts[] = {
    {17, 18, "application", "55555555555"},
    {17, 19, "generator v" KORVANE_VERSION, "555555555555555"},
    {28, 22, "[ smash enter to continue ]", "555D7FFFFFFFFFFFFFFFFF7D555"},
};

static_assert(ColoursFitTexts(kIntroTexts));

}  // namespace

void DrawIntroScreen() {
  TextAttr = 0x07;
  ClearScreen();
  DrawArt(IntroArt());
  DrawScreenTexts(kIntroTexts);
  TextAttr = 0x07;
  GotoXY(1, 24);
}

}  // namespace korvane
