/*
 * Takes an applicant through one position's form, from the questions to the saved file. Four entry
 * points run the same steps and differ only in the form screen drawn and the file variant written.
 * The answers travel through the global ApplicationAnswers: ReadAnswers stores them by way of
 * kFormFields, and the writer reads them back, so the writer must come last.
 */
#include "application/form.h"

#include <cstddef>

#include "application/answers.h"
#include "application/application_file.h"
#include "console/console.h"
#include "input/line_editor.h"
#include "palette/fader.h"
#include "screens/boards.h"
#include "screens/form.h"

namespace korvane {

namespace {

// The capacity is deduced from the argument's type and its contents are never read, so the limit
// follows the declaration: a ShortString<32> gives 32. The cast needs capacities of at most 255.
template <std::size_t Capacity>
constexpr std::uint8_t CapacityOf(const ShortString<Capacity>&) {
  return static_cast<std::uint8_t>(Capacity);
}

// Each answer is echoed over the dots of its bracket, from the first, in the
// TextAttr of the moment.
void ReadAnswers() {
  // One index serves both tables, so their orders must agree; i = 0 puts the cursor on the first
  // bracket and reads up to 32 characters for Alias.
  for (std::size_t i = 0; i < kFormFields.size(); ++i) {
    GotoXY(kFormScreenFields[i].first_dot_column, kFormScreenFields[i].row);
    // The result of ReadField lives until this statement ends, so the view is valid during store
    // but must not be kept.
    kFormFields[i].store(ReadField(kFormFields[i].max_length).View());
  }
}

}  // namespace

// The editor's limit is the capacity of the answer, so storing never cuts
// an answer short. The initials take fewer characters than their bracket
// holds dots.
const std::array<FormField, kFormScreenFieldCount> kFormFields = {{
    {"Alias", CapacityOf(ApplicationAnswers.Alias),
     [](std::string_view t) { ApplicationAnswers.Alias = t; }},
    {"RealName", CapacityOf(ApplicationAnswers.RealName),
     [](std::string_view t) { ApplicationAnswers.RealName = t; }},
    {"ProgrammeUsed", CapacityOf(ApplicationAnswers.ProgrammeUsed),
     [](std::string_view t) { ApplicationAnswers.ProgrammeUsed = t; }},
    {"PreviousGroups", CapacityOf(ApplicationAnswers.PreviousGroups),
     [](std::string_view t) { ApplicationAnswers.PreviousGroups = t; }},
    {"Experience", CapacityOf(ApplicationAnswers.Experience),
     [](std::string_view t) { ApplicationAnswers.Experience = t; }},
    {"Initials", CapacityOf(ApplicationAnswers.Initials),
     [](std::string_view t) { ApplicationAnswers.Initials = t; }},
    {"EMailAddress", CapacityOf(ApplicationAnswers.EMailAddress),
     [](std::string_view t) { ApplicationAnswers.EMailAddress = t; }},
    {"Reason line 1", CapacityOf(ApplicationAnswers.Reason[0]),
     [](std::string_view t) { ApplicationAnswers.Reason[0] = t; }},
    {"Reason line 2", CapacityOf(ApplicationAnswers.Reason[1]),
     [](std::string_view t) { ApplicationAnswers.Reason[1] = t; }},
    {"Reason line 3", CapacityOf(ApplicationAnswers.Reason[2]),
     [](std::string_view t) { ApplicationAnswers.Reason[2] = t; }},
    {"Reason line 4", CapacityOf(ApplicationAnswers.Reason[3]),
     [](std::string_view t) { ApplicationAnswers.Reason[3] = t; }},
    {"Reason line 5", CapacityOf(ApplicationAnswers.Reason[4]),
     [](std::string_view t) { ApplicationAnswers.Reason[4] = t; }},
}};

void FillApplicationAnsi() {
  ScreenChange(DrawFormScreenAnsi);
  SetCursorShape(kCursorNormal);
  // Set after the screen is drawn, so the echo is in 15 whatever attribute the drawing used.
  TextAttr = 15;
  ReadAnswers();
  SetCursorShape(kCursorHidden);
  // Must precede the writer, whose progress message goes on the rows beneath this screen.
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
