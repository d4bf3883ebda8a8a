#include "application/form.h"

#include "application/answers.h"
#include "application/application_file.h"
#include "console/console.h"
#include "input/line_editor.h"
#include "palette/fader.h"
#include "screens/boards.h"
#include "screens/form.h"

namespace korvane {

// Each field starts right after the "[" of its dotted bracket; every bracket
// closes in column 49, so a full answer ends in column 48. The initials
// bracket is wider than the two characters it takes.
const std::array<FormField, 12> kFormFields = {{
    {"Alias", 17, 5, 32, [](std::string_view t) { ApplicationAnswers.Alias = t; }},
    {"RealName", 21, 6, 28, [](std::string_view t) { ApplicationAnswers.RealName = t; }},
    {"ProgrammeUsed", 26, 7, 23, [](std::string_view t) { ApplicationAnswers.ProgrammeUsed = t; }},
    {"PreviousGroups", 27, 8, 22,
     [](std::string_view t) { ApplicationAnswers.PreviousGroups = t; }},
    {"Experience", 35, 9, 14, [](std::string_view t) { ApplicationAnswers.Experience = t; }},
    {"Initials", 20, 10, 2, [](std::string_view t) { ApplicationAnswers.Initials = t; }},
    {"EMailAddress", 25, 11, 24, [](std::string_view t) { ApplicationAnswers.EMailAddress = t; }},
    {"Reason line 1", 11, 16, 38, [](std::string_view t) { ApplicationAnswers.Reason[0] = t; }},
    {"Reason line 2", 11, 17, 38, [](std::string_view t) { ApplicationAnswers.Reason[1] = t; }},
    {"Reason line 3", 11, 18, 38, [](std::string_view t) { ApplicationAnswers.Reason[2] = t; }},
    {"Reason line 4", 11, 19, 38, [](std::string_view t) { ApplicationAnswers.Reason[3] = t; }},
    {"Reason line 5", 11, 20, 38, [](std::string_view t) { ApplicationAnswers.Reason[4] = t; }},
}};

namespace {

// Each answer is echoed over the dots of its field in the TextAttr of the
// moment; the editor's limit is the field's capacity, so nothing is cut.
void ReadAnswers() {
  for (const FormField& field : kFormFields) {
    GotoXY(field.column, field.row);
    field.store(ReadField(field.max_length).View());
  }
}

}  // namespace

void FillApplicationAnsi() {
  ScreenChange(DrawFormScreenAnsi);
  SetCursorShape(kCursorNormal);
  TextAttr = 15;
  ReadAnswers();
  SetCursorShape(kCursorHidden);
  ScreenChange(DrawBoardsScreen);
  WriteApplicationAnsi();
  SetCursorShape(kCursorNormal);
}

void FillApplicationAscii() {
  ScreenChange(DrawFormScreenAscii);
  SetCursorShape(kCursorNormal);
  TextAttr = 15;
  ReadAnswers();
  SetCursorShape(kCursorHidden);
  ScreenChange(DrawBoardsScreen);
  WriteApplicationAscii();
  SetCursorShape(kCursorNormal);
}

void FillApplicationVga() {
  ScreenChange(DrawFormScreenVga);
  SetCursorShape(kCursorNormal);
  TextAttr = 15;
  ReadAnswers();
  SetCursorShape(kCursorHidden);
  ScreenChange(DrawBoardsScreen);
  WriteApplicationVga();
  SetCursorShape(kCursorNormal);
}

void FillApplicationMusician() {
  ScreenChange(DrawFormScreenMusician);
  SetCursorShape(kCursorNormal);
  TextAttr = 15;
  ReadAnswers();
  SetCursorShape(kCursorHidden);
  ScreenChange(DrawBoardsScreen);
  WriteApplicationMusician();
  SetCursorShape(kCursorNormal);
}

}  // namespace korvane
