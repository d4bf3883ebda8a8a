// The four form screens on the headless console: the title of each, the
// labels with their ramps, the brackets with their dots and colours, the
// free text area, the art's characters and attributes, that nothing scrolls,
// and that the four screens differ only in the title.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screens/form.h"
#include "screens_test_support.h"

namespace korvane {
namespace {

using namespace screens_test;

// Draws each of the four form screens and compares the device's cells with tables of what should
// stand there. FormTexts joins the labels all forms share, the form's own title and a bracket for
// each field into one list, which the text, free area and art checks use. The art is checked on
// the ANSI form alone, because another test holds the other three to the same cells outside the
// title.
struct FormCase {
  const char* position;
  void (*draw)();
  ExpectedText title;
};

const FormCase kForms[] = {
    {"ANSI", DrawFormScreenAnsi, {19, 3, "ansi artist application", "5D7F-FFFFFF-FFFFFFFF7D5"}},
    {"ASCII", DrawFormScreenAscii, {19, 3, "ascii artist application", "5D7FF-FFFFFF-FFFFFFFF7D5"}},
    {"VGA", DrawFormScreenVga, {20, 3, "vga artist application", "5D7-FFFFFF-FFFFFFFF7D5"}},
    {"MUSICIAN",
     DrawFormScreenMusician,
     {19, 3, "musician artist application", "5D7FFFFF-FFFFFF-FFFFFFFF7D5"}},
};

// The ramp 5, D, 7 runs over the first three letters and skips spaces: in "of the" the o is 5, the
// f is D and the t is 7. It starts afresh on row 15, though the sentence runs on from row 14.
const std::vector<ExpectedText> kLabels = {
    {10, 5, "alias", "5D7FF"},
    {10, 6, "real name", "5D7F-FFFF"},
    {10, 7, "programme used", "5D7FFFFFF-FFFF"},
    {10, 8, "previous groups", "5D7FFFFF-FFFFFF"},
    {10, 9, "experience (yrs/months)", "5D7FFFFFFF-FFFFFFFFFFF8"},
    {10, 10, "initials", "5D7FFFFF"},
    {10, 11, "email address", "5D7FF-FFFFFFF"},
    {10, 14, "why should we chose you over the rest", "5D7-FFFFFF-FF-FFFFF-FFF-FFFF-FFF-FFFF"},
    {10, 15, "of the competition", "5D-7FF-FFFFFFFFFFF"},
};

struct Field {
  int row;
  int first_dot;
  int dots;
};

// In each entry first_dot + dots is 49, the closing bracket's column: 17 + 32 for the alias.
// Beside a label the opening bracket follows after one blank: "alias" ends in column 14, the
// bracket is in 16.
const Field kFields[] = {{5, 17, 32},  {6, 21, 28},  {7, 26, 23},  {8, 27, 22},
                         {9, 35, 14},  {10, 20, 29}, {11, 25, 24}, {16, 11, 38},
                         {17, 11, 38}, {18, 11, 38}, {19, 11, 38}, {20, 11, 38}};

// "[" and the two outer dots at each end dark grey, the next two light grey,
// the middle white.
ExpectedText Bracket(const Field& field, std::string& text, std::string& colours) {
  text = "[" + std::string(field.dots, '.') + "]";
  // Needs at least 8 dots, as a negative count would turn into a huge length. The shortest field
  // has 14, giving 5 + 6 + 5 = 16 marks for 14 dots and two brackets.
  colours = "88877" + std::string(field.dots - 8, 'F') + "77888";
  return {field.first_dot - 1, field.row, text, colours};
}

std::vector<ExpectedText> FormTexts(const FormCase& form, std::vector<std::string>& storage) {
  // A copy, so one form's title doesn't stay in the list for the next.
  std::vector<ExpectedText> texts = kLabels;
  texts.push_back(form.title);
  // Room for all 24 strings at once: growing later would move the strings already handed to
  // Bracket.
  storage.reserve(2 * std::size(kFields));
  for (const Field& field : kFields) {
    storage.emplace_back();
    storage.emplace_back();
    texts.push_back(Bracket(field, storage[storage.size() - 2], storage.back()));
  }
  return texts;
}

class FormScreenTest : public ::testing::Test {
 protected:
  HeadlessDevice device;
  ConsoleSession session{device};
};

TEST_F(FormScreenTest, TitleLabelsAndBracketsStandInTheirColumnsAndColours) {
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.position);
    form.draw();
    std::vector<std::string> storage;
    ExpectTexts(device, FormTexts(form, storage));
  }
}

TEST_F(FormScreenTest, EveryBracketClosesInColumn49) {
  DrawFormScreenAnsi();
  for (const Field& field : kFields) {
    EXPECT_EQ(device.CellAt(field.first_dot - 1, field.row).ch, '[') << "row " << field.row;
    // Checks the table itself; the lines around it check the screen against the table.
    EXPECT_EQ(field.first_dot + field.dots, 49) << "row " << field.row;
    EXPECT_EQ(device.CellAt(49, field.row), (Cell{']', 0x08})) << "row " << field.row;
  }
  EXPECT_EQ(device.RowText(10, 20, 48), std::string(29, '.')) << "29 dots for the initials";
}

TEST_F(FormScreenTest, TextAreaAndRow25HoldNothingButTheTexts) {
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.position);
    form.draw();
    std::vector<std::string> storage;
    ExpectFree(device, {{"the text area", 5, 52, 3, 22}, {"row 25", 1, 80, 25, 25}},
               FormTexts(form, storage));
  }
}

TEST_F(FormScreenTest, ArtKeepsToItsArtRules) {
  DrawFormScreenAnsi();
  std::vector<std::string> storage;
  // The texts must be those of the form just drawn, and kForms[0] is the ANSI one.
  EXPECT_GT(ExpectArtKeepsToItsRules(device, "form", FormTexts(kForms[0], storage)), 100)
      << "the art is drawn";
}

TEST_F(FormScreenTest, TheFourScreensDifferOnlyInTheTitle) {
  DrawFormScreenAnsi();
  // Kept as the reference before the loop draws over the device. The loop draws the ANSI form
  // again too, so a second drawing must give the same cells.
  const std::vector<Cell> ansi = AllCells(device);
  for (const FormCase& form : kForms) {
    form.draw();
    const std::vector<Cell> cells = AllCells(device);
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        // Columns 19 to 45 span the longest title, "musician artist application", 27 characters
        // from column 19. The rest of row 3 is still compared.
        if (row == 3 && column >= 19 && column <= 45) continue;
        // Cells lie row by row from zero: column 80 of row 1 is 79, column 1 of row 2 is 80.
        const int index = (row - 1) * kScreenColumns + (column - 1);
        EXPECT_EQ(cells[index], ansi[index])
            << form.position << " at (" << column << "," << row << ")";
      }
  }
}

TEST_F(FormScreenTest, ClearsTheScreenAndEndsOnRow25WithoutScrolling) {
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.position);
    TextAttr = 0x1E;
    GotoXY(30, 12);
    WriteText("left over");
    // With the cursor already on the last row, a form that drew on from there instead of starting
    // at the top would scroll.
    GotoXY(80, 24);
    WriteChar('!');  // moves the cursor to row 25
    form.draw();
    EXPECT_EQ(device.RowText(12, 30, 38), std::string(9, ' '));
    // Had the screen scrolled up one row, the "r" of "real name" would stand here instead.
    EXPECT_EQ(device.CellAt(10, 5).ch, 'a') << "the first label is still on row 5";
    ExpectEndState(device, 1, 25);
  }
}

}  // namespace
}  // namespace korvane
