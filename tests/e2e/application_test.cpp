// A whole run of the real program for each position, from the intro to the
// application file: the file byte for byte, the drop-off screen and the
// progress message left on display, and exit code 0. One test case per
// position, so that the four runs go side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../unit/application_test_support.h"
#include "console/console.h"
#include "console/cp437.h"
#include "harness/form_answers.h"
#include "harness/pty_terminal.h"
#include "headless/headless_device.h"
#include "screens/boards.h"

namespace korvane::e2e {
namespace {

using testing_support::FileBytes;
using testing_support::GoldenFile;

constexpr Milliseconds kScreenTimeout = 30s;

struct RunCase {
  const char* name;
  int position;
  ApplicationAnswersRecord answers;  // CP437
  // The terminal takes this many bytes a second (0: all at once).
  std::size_t read_bytes_per_second = 0;
};

void PrintTo(const RunCase& c, std::ostream* out) {
  *out << c.name;
}

ApplicationAnswersRecord Answers(std::string_view initials, std::string_view alias) {
  ApplicationAnswersRecord a;
  a.Alias = alias;
  a.RealName = "Real Name Here";
  a.ProgrammeUsed = "PabloDraw";
  a.PreviousGroups = "never in the file";
  a.Experience = "4 yrs/6 months";
  a.Initials = initials;
  a.EMailAddress = "someone@example.org";
  a.Reason[0] = "Because I draw every day";
  a.Reason[2] = "and the third line";
  a.Reason[4] = "The end.";
  return a;
}

// The drop-off screen as its drawing procedure leaves it, as glyphs.
std::vector<std::u32string> DropOffGlyphs() {
  HeadlessDevice device;
  ConsoleSession session{device};
  TextAttr = 7;
  ClearScreen();
  DrawBoardsScreen();
  std::vector<std::u32string> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::u32string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      text += Cp437ToUnicode(device.CellAt(column, row).ch);
    }
    rows.push_back(text);
  }
  return rows;
}

std::u32string ShownGlyphs(const PtyTerminal& term, int row) {
  std::u32string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    text += term.CellAt(column, row).codepoint;
  return text;
}

class ApplicationRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ApplicationRun, FromTheIntroToTheApplicationFile) {
  const RunCase& c = GetParam();
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  options.read_bytes_per_second = c.read_bytes_per_second;
  PtyTerminal term(options);

  ASSERT_TRUE(term.WaitForText("smash enter", kScreenTimeout)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", kScreenTimeout)) << term.ScreenText();
  for (int i = 1; i < c.position; ++i) term.PressKey(VTERM_KEY_DOWN);
  term.PressKey(VTERM_KEY_ENTER);

  // The form is up once the cursor shows at the first field.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const CursorState cursor = term.Cursor();
        return cursor.visible && cursor.column == 17 && cursor.row == 5;
      },
      kScreenTimeout))
      << term.ScreenText();
  const ApplicationAnswersRecord& a = c.answers;
  TypeAnswers(term, a);

  const std::string initials = Utf8(a.Initials.View());
  const std::string message = "Generating " + initials + "-kvapp.APP...";
  ASSERT_TRUE(term.WaitForTextAt(1, 24, message, kScreenTimeout)) << term.ScreenText();
  ASSERT_EQ(term.WaitForExitCode(60s), 0) << term.ScreenText() << term.StandardError();

  const std::filesystem::path directory = term.WorkingDirectory();
  const std::string name = initials + "-kvapp.app";
  EXPECT_EQ(testing_support::DirectoryNames(directory), std::vector<std::string>{name});
  EXPECT_EQ(FileBytes(directory / name), GoldenFile(c.position, a));

  // The drop-off screen stays on display, with the message under it.
  const std::vector<std::u32string> drop_off = DropOffGlyphs();
  for (int row = 1; row <= 22; ++row) {
    EXPECT_TRUE(ShownGlyphs(term, row) == drop_off[static_cast<std::size_t>(row - 1)])
        << "row " << row << "\n"
        << term.ScreenText();
  }
  EXPECT_EQ(term.RowText(24).substr(0, message.size()), message);
  const Rgb grey{170, 170, 170};
  const Rgb white{255, 255, 255};
  EXPECT_EQ(term.CellAt(1, 24).fg, grey) << "\"Generating \"";
  EXPECT_EQ(term.CellAt(12, 24).fg, white) << "the file name";
  const int dots = 11 + static_cast<int>(a.Initials.Length()) + 10 + 1;
  EXPECT_EQ(term.CellAt(dots, 24).fg, grey) << "\"...\"";
  // The shell's prompt comes on the row under the message.
  EXPECT_TRUE(term.Cursor().visible);
  EXPECT_EQ(term.Cursor().row, 25);
  EXPECT_EQ(term.Cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ApplicationRun,
    ::testing::Values(RunCase{"Ansi", 1, Answers("an", "Ansi Artist")},
                      RunCase{"Ascii", 2, Answers("as", "Ascii Artist")},
                      RunCase{"Vga", 3, Answers("\x82v", "Caf\x82 Pixel")},
                      RunCase{"Musician", 4, Answers("MU", "Full length alias, 32 characters")},
                      // Over a slow link the terminal's answers to the pace's
                      // status requests come in among the keys typed ahead.
                      RunCase{"VgaOverASlowLink", 3, Answers("sl", "Slow Link"), 20'000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::e2e
