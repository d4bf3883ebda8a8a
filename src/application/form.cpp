#include "application/form.h"

#include "application/answers.h"
#include "application/application_file.h"
#include "console/console.h"
#include "input/line_editor.h"
#include "palette/fader.h"
#include "screens/boards.h"
#include "screens/form.h"

namespace korvane {

namespace {

// STAND-IN: one variant for all four.
void FillStandIn(DrawingProcedure draw_form, void (*write)()) {
  ScreenChange(draw_form);
  SetCursorShape(kCursorNormal);
  TextAttr = 15;
  GotoXY(17, 5);
  ApplicationAnswers.Alias = ReadField(32).View();
  GotoXY(20, 10);
  ApplicationAnswers.Initials = ReadField(2).View();
  SetCursorShape(kCursorHidden);
  ScreenChange(DrawBoardsScreen);
  write();
  SetCursorShape(kCursorNormal);
}

}  // namespace

void FillApplicationAnsi() { FillStandIn(DrawFormScreenAnsi, WriteApplicationAnsi); }
void FillApplicationAscii() { FillStandIn(DrawFormScreenAscii, WriteApplicationAscii); }
void FillApplicationVga() { FillStandIn(DrawFormScreenVga, WriteApplicationVga); }
void FillApplicationMusician() { FillStandIn(DrawFormScreenMusician, WriteApplicationMusician); }

}  // namespace korvane
