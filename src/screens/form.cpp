#include "screens/form.h"

#include <string_view>

#include "console/console.h"

namespace korvane {

namespace {

// STAND-IN: titles, labels and plain brackets only.
void DrawStandInForm(std::string_view title, int title_column) {
  TextAttr = 0x07;
  ClearScreen();
  TextAttr = 0x0F;
  GotoXY(title_column, 3);
  WriteText(title);
  struct Line {
    int row;
    std::string_view label;
    int bracket_column;
  };
  constexpr Line kLines[] = {{5, "alias", 16},   {6, "real name", 20},
                             {7, "programme used", 25},
                             {8, "previous groups", 26},
                             {9, "experience (yrs/months)", 34},
                             {10, "initials", 19}, {11, "email address", 24},
                             {16, "", 10},       {17, "", 10},
                             {18, "", 10},       {19, "", 10},
                             {20, "", 10}};
  for (const Line& line : kLines) {
    if (!line.label.empty()) {
      GotoXY(10, line.row);
      WriteText(line.label);
    }
    GotoXY(line.bracket_column, line.row);
    WriteChar('[');
    for (int column = line.bracket_column + 1; column < 49; ++column) WriteChar('.');
    WriteChar(']');
  }
  GotoXY(10, 14);
  WriteText("why should we chose you over the rest");
  GotoXY(10, 15);
  WriteText("of the competition");
  TextAttr = 0x07;
  GotoXY(1, 25);
}

}  // namespace

void DrawFormScreenAnsi() { DrawStandInForm("ansi artist application", 19); }
void DrawFormScreenAscii() { DrawStandInForm("ascii artist application", 19); }
void DrawFormScreenVga() { DrawStandInForm("vga artist application", 20); }
void DrawFormScreenMusician() { DrawStandInForm("musician artist application", 19); }

}  // namespace korvane
