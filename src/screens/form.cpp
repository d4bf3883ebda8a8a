// The four form screens: the block art, the title of the position, the
// labels with their colour ramps and a dotted bracket for every answer, each
// bracket closing in column 49. Only the title differs between them.
#include "screens/form.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "screens/art.h"
#include "screens/screen_text.h"

namespace korvane {

namespace {

constexpr int kLabelColumn = 10;
constexpr int kBracketCloseColumn = 49;
constexpr int kTitleRow = 3;

struct FormLine {
  int row;
  std::string_view label;  // empty: the bracket alone, from column 10
};

constexpr FormLine kFormLines[] = {
    {5, "alias"},
    {6, "real name"},
    {7, "programme used"},
    {8, "previous groups"},
    {9, "experience (yrs/months)"},
    {10, "initials"},
    {11, "email address"},
    {16, ""},
    {17, ""},
    {18, ""},
    {19, ""},
    {20, ""},
};

// The two-line question over the five free brackets; each line has its own
// ramp.
constexpr FormLine kQuestionLines[] = {
    {14, "why should we chose you over the rest"},
    {15, "of the competition"},
};

static_assert(std::size(kFormLines) == kFormScreenFieldCount);

// Each bracket opens one blank after its label, or in the label column where
// there is none, and closes in column 49.
constexpr std::array<FormScreenField, kFormScreenFieldCount> FieldsAfterLabels() {
  std::array<FormScreenField, kFormScreenFieldCount> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FormLine& line = kFormLines[i];
    const int open_column =
        line.label.empty() ? kLabelColumn : kLabelColumn + static_cast<int>(line.label.size()) + 1;
    fields[i] = {line.row, open_column + 1, kBracketCloseColumn - open_column - 1};
  }
  return fields;
}

// Counting letters only, the first three take magenta, light magenta and
// light grey, the rest white; a title ends in the same three backwards. A
// closing ")" is dark grey.
std::string RampColours(std::string_view text, bool ramp_at_end) {
  std::string colours(text.size(), 'F');
  int letters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      colours[i] = '-';
      continue;
    }
    if (letters < 3) colours[i] = "5D7"[letters];
    ++letters;
  }
  if (ramp_at_end) {
    int from_end = 0;
    for (std::size_t i = text.size(); i-- > 0 && from_end < 3;) {
      if (text[i] == ' ') continue;
      colours[i] = "5D7"[from_end++];
    }
  }
  if (!text.empty() && text.back() == ')') colours.back() = '8';
  return colours;
}

void DrawRamped(int column, int row, std::string_view text, bool ramp_at_end) {
  const std::string colours = RampColours(text, ramp_at_end);
  DrawScreenText({column, row, text, colours});
}

// "[", the dots, "]": dark grey, light grey and white from each end inwards.
void DrawBracket(const FormScreenField& field) {
  const int dots = field.dots;
  std::string text = "[" + std::string(static_cast<std::size_t>(dots), '.') + "]";
  std::string colours(text.size(), 'F');
  for (int dot = 1; dot <= dots; ++dot) {
    const int from_end = dots + 1 - dot;
    const int nearest = dot < from_end ? dot : from_end;
    colours[static_cast<std::size_t>(dot)] = nearest <= 2 ? '8' : nearest <= 4 ? '7' : 'F';
  }
  colours.front() = '8';
  colours.back() = '8';
  DrawScreenText({field.first_dot_column - 1, field.row, text, colours});
}

void DrawFormBody() {
  TextAttr = 0x07;
  ClearScreen();
  DrawArt(FormArt());
  for (std::size_t i = 0; i < kFormScreenFields.size(); ++i) {
    const std::string_view label = kFormLines[i].label;
    if (!label.empty()) DrawRamped(kLabelColumn, kFormLines[i].row, label, false);
    DrawBracket(kFormScreenFields[i]);
  }
  for (const FormLine& line : kQuestionLines) DrawRamped(kLabelColumn, line.row, line.label, false);
}

void DrawFormTitle(int column, std::string_view title) {
  DrawRamped(column, kTitleRow, title, true);
  TextAttr = 0x07;
  GotoXY(1, 25);
}

}  // namespace

constinit const std::array<FormScreenField, kFormScreenFieldCount> kFormScreenFields =
    FieldsAfterLabels();

void DrawFormScreenAnsi() {
  DrawFormBody();
  DrawFormTitle(19, "ansi artist application");
}

void DrawFormScreenAscii() {
  DrawFormBody();
  DrawFormTitle(19, "ascii artist application");
}

void DrawFormScreenVga() {
  DrawFormBody();
  DrawFormTitle(20, "vga artist application");
}

void DrawFormScreenMusician() {
  DrawFormBody();
  DrawFormTitle(19, "musician artist application");
}

}  // namespace korvane
