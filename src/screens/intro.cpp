#include "screens/intro.h"

#include "console/console.h"

namespace korvane {

// STAND-IN: the texts only; the logo is still to come.
void DrawIntroScreen() {
  TextAttr = 0x07;
  ClearScreen();
  TextAttr = 0x05;
  GotoXY(17, 18);
  WriteText("application");
  GotoXY(17, 19);
  WriteText("generator v0.34");
  GotoXY(28, 22);
  WriteText("[ smash enter to continue ]");
  TextAttr = 0x07;
  GotoXY(1, 24);
}

}  // namespace korvane
