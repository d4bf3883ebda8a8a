// The position menu and the line editor through a real terminal: the arrow
// keys in both cursor-key modes, the keypad, Enter with modifiers, keys the
// menu must ignore, and a non-ASCII character typed into the form.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "../unit/menu_items_support.h"
#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

using testing_support::ItemLook;
using testing_support::kMenuItems;

constexpr Milliseconds kScreenTimeout = 30s;
constexpr Milliseconds kMoveTimeout = 5s;

const std::array<std::string, 4> kFormTitles = {
    "ansi artist application",
    "ascii artist application",
    "vga artist application",
    "musician artist application",
};

// The sixteen text colours as the start-up palette shows them.
constexpr std::array<Rgb, 16> kTextColours = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

// The nearest text colour, so that a terminal with 256 colours reads the same.
int TextColourOf(const Rgb& rgb) {
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = rgb.r - kTextColours[i].r;
    const int dg = rgb.g - kTextColours[i].g;
    const int db = rgb.b - kTextColours[i].b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// A blank's foreground does not show, so blanks read "-".
std::string Masked(const ItemLook& item, const std::string& colours) {
  std::string masked = colours;
  for (std::size_t i = 0; i < item.text.size(); ++i) {
    if (item.text[i] == ' ') masked[i] = '-';
  }
  return masked;
}

std::string ShownColours(const PtyTerminal& term, const ItemLook& item) {
  std::string colours;
  for (std::size_t i = 0; i < item.text.size(); ++i) {
    const ScreenCell cell = term.CellAt(item.first_column + static_cast<int>(i), item.row);
    colours.push_back(cell.codepoint == U' ' ? '-' : "0123456789ABCDEF"[TextColourOf(cell.fg)]);
  }
  return colours;
}

std::string ShownText(const PtyTerminal& term, const ItemLook& item) {
  std::string text;
  for (std::size_t i = 0; i < item.text.size(); ++i) {
    const char32_t c = term.CellAt(item.first_column + static_cast<int>(i), item.row).codepoint;
    text.push_back(c < 128 ? static_cast<char>(c) : '?');
  }
  return text;
}

std::string DescribeItems(const PtyTerminal& term) {
  std::string description;
  for (const ItemLook& item : kMenuItems) {
    description += ShownText(term, item) + "  " + ShownColours(term, item) + "\n";
  }
  return description + term.ScreenText();
}

// Item `now` highlighted and item `left` drawn plain, as a move leaves them.
bool WaitForMove(const PtyTerminal& term, int now, int left) {
  const ItemLook& on = kMenuItems[static_cast<std::size_t>(now - 1)];
  const ItemLook& off = kMenuItems[static_cast<std::size_t>(left - 1)];
  return WaitUntil(
      [&] {
        return ShownText(term, on) == on.text && ShownText(term, off) == off.text &&
               ShownColours(term, on) == Masked(on, on.highlighted) &&
               ShownColours(term, off) == Masked(off, off.plain);
      },
      kMoveTimeout);
}

RunOptions TrueColour() {
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  return options;
}

// Past the intro, with the title screen shown at full brightness.
void OpenMenu(PtyTerminal& term) {
  ASSERT_TRUE(term.WaitForText("smash enter", kScreenTimeout)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", kScreenTimeout)) << term.ScreenText();
  const ItemLook& first = kMenuItems[0];
  ASSERT_TRUE(WaitUntil(
      [&] {
        const ScreenCell cell = term.CellAt(first.first_column + 4, first.row);
        return cell.fg == kTextColours[15];
      },
      kScreenTimeout))
      << DescribeItems(term);
}

// The ANSI form taken, with the cursor on the first answer: at the first
// dot of the alias bracket.
void OpenFirstAnswer(PtyTerminal& term) {
  ASSERT_NO_FATAL_FAILURE(OpenMenu(term));
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText(kFormTitles[0], kScreenTimeout)) << term.ScreenText();
  ASSERT_TRUE(WaitUntil([&] { return term.Cursor().column == 17 && term.Cursor().row == 5; },
                        kScreenTimeout))
      << term.ScreenText();
}

struct MenuStep {
  const char* name;
  std::function<void(PtyTerminal&)> send;
  int now;
  int left;
};

std::function<void(PtyTerminal&)> Bytes(std::string bytes) {
  return [bytes](PtyTerminal& term) { term.SendBytes(bytes); };
}

std::function<void(PtyTerminal&)> Key(VTermKey key) {
  return [key](PtyTerminal& term) { term.PressKey(key); };
}

TEST(MenuEditor, ArrowsInBothCursorModesAndTheKeypadMoveTheHighlight) {
  PtyTerminal term(TrueColour());
  OpenMenu(term);

  const std::vector<MenuStep> steps = {
      {"Down, CSI B", Bytes("\x1b[B"), 2, 1},
      {"Down, SS3 B", Bytes("\x1bOB"), 3, 2},
      {"Up, CSI A", Bytes("\x1b[A"), 2, 3},
      {"Up, SS3 A", Bytes("\x1bOA"), 1, 2},
      {"Up in the terminal's mode", Key(VTERM_KEY_UP), 4, 1},
      {"Down in the terminal's mode", Key(VTERM_KEY_DOWN), 1, 4},
      {"keypad 2, application keypad", Bytes("\x1bOr"), 2, 1},
      {"keypad 8, application keypad", Bytes("\x1bOx"), 1, 2},
      {"keypad 2 in the terminal's mode", Key(VTERM_KEY_KP_2), 2, 1},
      {"keypad 8 in the terminal's mode", Key(VTERM_KEY_KP_8), 1, 2},
      {"Down, CSI B again", Bytes("\x1b[B"), 2, 1},
  };
  for (const MenuStep& step : steps) {
    step.send(term);
    ASSERT_TRUE(WaitForMove(term, step.now, step.left)) << step.name << "\n" << DescribeItems(term);
  }

  // Keys the menu ignores: letters, digits, Tab, Backspace, Left, Right, the
  // keypad's Enter and a lone Esc.
  std::vector<std::string> before;
  for (const ItemLook& item : kMenuItems) before.push_back(ShownColours(term, item));
  term.SendBytes("a5\t\x7f\x1b[D\x1b[C\x1bOD\x1bOC\x1bOM");
  PtyTerminal::Sleep(300ms);
  term.PressKey(VTERM_KEY_ESCAPE);
  PtyTerminal::Sleep(1000ms);
  for (std::size_t i = 0; i < kMenuItems.size(); ++i) {
    EXPECT_EQ(ShownColours(term, kMenuItems[i]), before[i]) << "item " << i + 1;
  }
  EXPECT_FALSE(term.FindText("artist application")) << "an ignored key ended the menu";
  EXPECT_EQ(term.Bells(), 0);

  // Still on ASCII: one more Down reaches VGA, and Enter takes it.
  term.PressKey(VTERM_KEY_DOWN);
  ASSERT_TRUE(WaitForMove(term, 3, 2)) << DescribeItems(term);
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText(kFormTitles[2], kScreenTimeout)) << term.ScreenText();
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << term.ScreenText();
}

struct EnterCase {
  const char* name;
  VTermModifier modifier;
  int downs;  // from ANSI
};

void PrintTo(const EnterCase& c, std::ostream* out) {
  *out << c.name << "+Enter";
}

class EnterWithModifier : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterWithModifier, ChoosesTheHighlightedPosition) {
  const EnterCase& c = GetParam();
  PtyTerminal term(TrueColour());
  OpenMenu(term);
  for (int i = 1; i <= c.downs; ++i) {
    term.PressKey(VTERM_KEY_DOWN);
    ASSERT_TRUE(WaitForMove(term, i + 1, i)) << DescribeItems(term);
  }
  term.PressKey(VTERM_KEY_ENTER, c.modifier);
  ASSERT_TRUE(term.WaitForText(kFormTitles[static_cast<std::size_t>(c.downs)], kScreenTimeout))
      << c.name << "\n"
      << term.ScreenText();
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << term.ScreenText();
}

INSTANTIATE_TEST_SUITE_P(MenuEditor, EnterWithModifier,
                         ::testing::Values(EnterCase{"Shift", VTERM_MOD_SHIFT, 1},
                                           EnterCase{"Ctrl", VTERM_MOD_CTRL, 2},
                                           EnterCase{"Alt", VTERM_MOD_ALT, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MenuEditor, AnAccentedLetterIsEchoedAndKeptAsItsPcCode) {
  PtyTerminal term(TrueColour());
  ASSERT_NO_FATAL_FAILURE(OpenFirstAnswer(term));
  term.TypeText("caf\u00e9 x");
  ASSERT_TRUE(term.WaitForTextAt(17, 5, "caf\u00e9 x", kMoveTimeout)) << term.ScreenText();
  // Backspace removes the whole letter, not a byte of it.
  term.PressKey(VTERM_KEY_BACKSPACE);
  term.PressKey(VTERM_KEY_BACKSPACE);
  term.PressKey(VTERM_KEY_BACKSPACE);
  term.TypeText("\u00e9");
  ASSERT_TRUE(term.WaitForTextAt(17, 5, "caf\u00e9", kMoveTimeout)) << term.ScreenText();
  EXPECT_TRUE(WaitUntil([&] { return term.Cursor().column == 21; }, kMoveTimeout))
      << "four characters, four cells";

  // The rest of the form empty: Enter for every answer.
  for (int i = 0; i < 12; ++i) term.PressKey(VTERM_KEY_ENTER);
  ASSERT_EQ(term.WaitForExitCode(90s), 0) << term.ScreenText();

  // Where an application file was written, the letter is the PC's 0x82.
  for (const auto& entry : std::filesystem::directory_iterator(term.WorkingDirectory())) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 10 || name.substr(name.size() - 10) != "-kvapp.app") continue;
    const std::string content = ReadWholeFile(entry.path());
    EXPECT_NE(content.find("caf\x82"), std::string::npos) << name;
    EXPECT_EQ(content.find("\xc3\xa9"), std::string::npos) << name << " holds UTF-8";
  }
}

// Sequences in their 8-bit C1 forms (raw and in UTF-8) and mouse reports
// in the UTF-8 form type nothing into an answer.
TEST(MenuEditor, C1SequencesAndUtf8MouseReportsTypeNothing) {
  PtyTerminal term(TrueColour());
  ASSERT_NO_FATAL_FAILURE(OpenFirstAnswer(term));
  term.SendBytes(
      "\x9b"
      "2;5y"
      "\xc2\x9b"
      "99z"
      "\x9d"
      "0;title\x9c"
      "\xc2\x9d"
      "0;title\xc2\x9c"
      "\x90qabc\x9c"
      "\x1b[M \xc3\xa0!");
  term.TypeText("ok");
  ASSERT_TRUE(term.WaitForTextAt(17, 5, "ok", kMoveTimeout)) << term.ScreenText();
  EXPECT_TRUE(WaitUntil([&] { return term.Cursor().column == 19; }, kMoveTimeout))
      << "only the two letters typed: " << term.RowText(5);
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << term.ScreenText();
}

}  // namespace
}  // namespace korvane::e2e
