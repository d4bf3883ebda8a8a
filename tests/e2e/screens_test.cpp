// The four kinds of screen as a terminal shows them in a real run, each once
// its fade-in is over: every cell's character and colours must be what the
// drawing procedure puts on the console, in the standard VGA colours.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "harness/pty_terminal.h"
#include "headless/headless_device.h"
#include "screens/boards.h"
#include "screens/form.h"
#include "screens/intro.h"
#include "screens/title.h"

namespace korvane::e2e {
namespace {

// The text colours as the VGA's start-up palette shows them, in 8 bits.
constexpr Rgb kVga[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

// What the drawing procedure leaves on the console, drawn on the headless
// device after the screen change's clear.
CellGrid Drawn(void (*draw)()) {
  HeadlessDevice device;
  ConsoleSession session(device);
  TextAttr = 0x07;
  ClearScreen();
  draw();
  CellGrid cells{};
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      cells[(row - 1) * kScreenColumns + column - 1] = device.CellAt(column, row);
  return cells;
}

// The first cell of rows 1..last_row the terminal shows differently, or "".
std::string FirstDifference(const PtyTerminal& term, const CellGrid& expected, int last_row) {
  for (int row = 1; row <= last_row; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& want = expected[(row - 1) * kScreenColumns + column - 1];
      const ScreenCell shown = term.CellAt(column, row);
      char32_t glyph = want.ch == 0 ? U' ' : Cp437ToUnicode(want.ch);
      int background = (want.attr >> 4) & 7;
      // A full block looks the same as a blank on its colour, and a half
      // block of one colour too.
      const bool one_colour = glyph == U'\u2588' || ((glyph == U'\u2580' || glyph == U'\u2584') &&
                                                     (want.attr & 0x0F) == background);
      if (one_colour && shown.codepoint == U' ') {
        glyph = U' ';
        background = want.attr & 0x0F;
      }
      const bool same = shown.codepoint == glyph && Near(shown.bg, kVga[background]) &&
                        (glyph == U' ' || Near(shown.fg, kVga[want.attr & 0x0F]));
      if (!same)
        return "(" + std::to_string(column) + "," + std::to_string(row) + "): expected code " +
               std::to_string(want.ch) + " attr " + std::to_string(want.attr) + ", shown U+" +
               std::to_string(static_cast<unsigned>(shown.codepoint)) + " fg " +
               std::to_string(shown.fg.r) + "," + std::to_string(shown.fg.g) + "," +
               std::to_string(shown.fg.b) + " bg " + std::to_string(shown.bg.r) + "," +
               std::to_string(shown.bg.g) + "," + std::to_string(shown.bg.b);
    }
  return {};
}

// Waits until the fade-in has brought every cell to its colour; on timeout
// the first cell still wrong and the screen.
std::string WaitForScreen(const PtyTerminal& term, const CellGrid& expected, int last_row) {
  if (WaitUntil([&] { return FirstDifference(term, expected, last_row).empty(); }, 30s)) return {};
  return FirstDifference(term, expected, last_row) + "\n" + term.ScreenText();
}

// Waits until the cursor is shown at the cell; the frame that shows it may
// come a moment after the last fade step.
bool WaitForCursorAt(const PtyTerminal& term, int column, int row) {
  return WaitUntil(
      [&] {
        const CursorState cursor = term.Cursor();
        return cursor.visible && cursor.column == column && cursor.row == row;
      },
      10s);
}

TEST(ScreensInATerminal, EachScreenShowsAsDrawnOnceItHasFadedIn) {
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  PtyTerminal term(options);

  EXPECT_EQ(WaitForScreen(term, Drawn(DrawIntroScreen), 25), "") << "intro";
  EXPECT_FALSE(term.Cursor().visible) << "intro";
  term.PressKey(VTERM_KEY_ENTER);

  const CellGrid title = Drawn(DrawTitleScreen);
  EXPECT_EQ(WaitForScreen(term, title, 25), "") << "title";
  EXPECT_FALSE(term.Cursor().visible) << "title";
  // Every colour shows as a background in 24-bit colour: the title's full
  // blocks go out as blanks on their colours (after the start-up's probe
  // of REP, which writes one), so no font shows a seam between rows.
  ASSERT_TRUE(std::any_of(title.begin(), title.end(), [](Cell cell) { return cell.ch == 0xDB; }));
  const std::string out = term.Output();
  EXPECT_EQ(out.find("\u2588", out.find("\x1b[?6n")), std::string::npos);
  term.PressKey(VTERM_KEY_ENTER);  // ANSI, highlighted from the start

  EXPECT_EQ(WaitForScreen(term, Drawn(DrawFormScreenAnsi), 25), "") << "form";
  EXPECT_TRUE(WaitForCursorAt(term, 17, 5)) << "form: the cursor on the first dot of the alias";
  for (int answer = 0; answer < 12; ++answer) {
    term.TypeText("kv\r");
    PtyTerminal::Sleep(100ms);
  }

  // The file writer's message goes below row 14.
  EXPECT_EQ(WaitForScreen(term, Drawn(DrawBoardsScreen), 14), "") << "drop-off";
  EXPECT_EQ(term.WaitForExitCode(120s), 0) << term.ScreenText();
}

// REP only for a terminal that showed it repeats, and the screens exact
// either way.
class RepeatingTerminal : public testing::TestWithParam<bool> {};

TEST_P(RepeatingTerminal, GetsRunsRepeatedOnlyWhenItShowedItRepeats) {
  const bool repeats = GetParam();
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  options.answer_cursor_position_query = repeats;
  PtyTerminal term(options);
  EXPECT_EQ(WaitForScreen(term, Drawn(DrawIntroScreen), 25), "");
  term.PressKey(VTERM_KEY_ENTER);
  EXPECT_EQ(WaitForScreen(term, Drawn(DrawTitleScreen), 25), "");
  // After the probe, a CSI ending in 'b' is a REP.
  const std::string out = term.Output();
  const std::string after_probe = out.substr(out.find("\x1b[?6n") + 1);
  EXPECT_EQ(std::regex_search(after_probe, std::regex("\x1b\\[[0-9]*b")), repeats);
  term.TypeChar('c', VTERM_MOD_CTRL);
  term.PressKey(VTERM_KEY_DOWN);
  EXPECT_EQ(term.WaitForExitCode(60s), 255) << term.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(Terminals, RepeatingTerminal, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThatRepeats" : "ThatDoesNotSay";
                         });

// The change from the intro to the title through a terminal that takes
// `bytes_per_second` (0: everything at once): the bytes it took for the
// change, or nothing when a screen did not arrive exact.
std::optional<std::size_t> IntroToTitle(std::size_t bytes_per_second) {
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  options.read_bytes_per_second = bytes_per_second;
  PtyTerminal term(options);
  const std::string intro = WaitForScreen(term, Drawn(DrawIntroScreen), 25);
  EXPECT_EQ(intro, "") << "intro at " << bytes_per_second << " B/s";
  const std::size_t before = term.Output().size();
  term.PressKey(VTERM_KEY_ENTER);
  const std::string title = WaitForScreen(term, Drawn(DrawTitleScreen), 25);
  EXPECT_EQ(title, "") << "title at " << bytes_per_second << " B/s";
  const std::size_t bytes = term.Output().size() - before;
  // The menu notices Ctrl+Break when the next key makes it write.
  term.TypeChar('c', VTERM_MOD_CTRL);
  term.PressKey(VTERM_KEY_DOWN);
  EXPECT_EQ(term.WaitForExitCode(60s), 255) << term.ScreenText();
  if (!intro.empty() || !title.empty()) return std::nullopt;
  return bytes;
}

// A terminal that takes 20 KB a second (a slow link) gets fewer, larger
// steps of the two fades, never a queue of them, and the title exact.
TEST(ScreensInATerminal, OneScreenChangeThroughASlowLinkArrivesExact) {
  const auto slow = IntroToTitle(20'000);
  const auto fast = IntroToTitle(0);
  ASSERT_TRUE(slow && fast);
  EXPECT_LT(*slow, *fast) << "the slow link skipped no step";
}

}  // namespace
}  // namespace korvane::e2e
