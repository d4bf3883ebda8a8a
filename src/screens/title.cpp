#include "screens/title.h"

#include "console/console.h"

namespace korvane {

// STAND-IN: plain texts only; colours and picture are still to come.
void DrawTitleScreen() {
  TextAttr = 0x0F;
  GotoXY(14, 3);
  WriteText("korvane appgen");
  GotoXY(15, 6);
  WriteText("applying for");
  GotoXY(9, 10);
  WriteText("[ ....... ansi ....... ]");
  GotoXY(9, 12);
  WriteText("[ ....... ascii ....... ]");
  GotoXY(9, 14);
  WriteText("[ ....... vga ....... ]");
  GotoXY(8, 16);
  WriteText("[ ....... musician ....... ]");
  TextAttr = 0x07;
  GotoXY(1, 25);
}

}  // namespace korvane
