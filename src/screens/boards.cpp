#include "screens/boards.h"

#include "console/console.h"

namespace korvane {

// STAND-IN: the texts only.
void DrawBoardsScreen() {
  TextAttr = 0x07;
  ClearScreen();
  TextAttr = 0x0F;
  GotoXY(27, 4);
  WriteText("Boards you can drop this off at");
  GotoXY(27, 13);
  WriteText("You will recieve an response within a week.");
  TextAttr = 0x07;
  GotoXY(1, 15);
}

}  // namespace korvane
