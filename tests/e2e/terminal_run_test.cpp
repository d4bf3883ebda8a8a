// The real program in a pseudo-terminal: a whole run, what it leaves on the
// screen and in the tty, keys typed ahead during fades, the colour depth
// chosen from the environment, and the kitty keyboard protocol.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

constexpr auto kScreenChange = 30s;  // two fades of 3.75 s and the drawing, with room

std::string Why(const PtyTerminal& term) {
  return "screen:\n" + term.ScreenText() + "stderr: " + term.StandardError();
}

void ExpectTerminalGivenBack(const PtyTerminal& term) {
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()))
      << "before " << DescribeTtyModes(term.TermiosAtStart()) << "\nafter  "
      << DescribeTtyModes(term.CurrentTermios());
  EXPECT_TRUE(term.Cursor().visible);
  const std::string out = term.Output();
  // The modes we switched on are off again, colours reset, after the last frame.
  const std::size_t last_frame = out.rfind("\x1b[?2026l");
  ASSERT_NE(last_frame, std::string::npos);
  const std::string tail = out.substr(last_frame);
  EXPECT_NE(tail.find("\x1b[?1l"), std::string::npos) << "cursor keys back to normal";
  EXPECT_NE(tail.find("\x1b>"), std::string::npos) << "keypad back to normal";
  EXPECT_NE(tail.find("\x1b[0m"), std::string::npos) << "colours reset";
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_EQ(Occurrences(out, "\x1b[?2026h"), Occurrences(out, "\x1b[?2026l"))
      << "synchronized output in pairs";
}

TEST(TerminalRun, WholeRunWithKeysTypedAheadLeavesTheLastScreenAndTheTerminalAsFound) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  const int scrolled_at_start = term.ScrolledOffLines();
  // The intro is drawn while black and now fades in: Enter typed during the
  // fade's waits is kept and ends the intro's key wait once the fade is over.
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", kScreenChange)) << Why(term);
  // Typed while the title fades in: the menu takes it as soon as it starts.
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("alias", kScreenChange)) << Why(term);
  // "zq" fits every answer, the initials included.
  for (int answer = 0; answer < 20 && !term.FindText("Generating"); ++answer) {
    term.TypeText("zq");
    term.PressKey(VTERM_KEY_ENTER);
    term.WaitForText("Generating", 500ms);
  }
  // Typing goes on to the very end, a key at a time, each typed while the
  // program is stopped (so it has reached the terminal's queue before the
  // program runs on) and while the terminal is still in the program's raw
  // mode (once given back, keys are the shell's). The next key follows as
  // soon as that one has been read. Once a key stays unread the program has
  // stopped reading and is ending: it must not leave that key to the shell.
  ASSERT_TRUE(term.WaitForText("Generating", 5s)) << Why(term);
  int typed = 0;
  for (bool read = true; read; ++typed) {
    term.Signal(SIGSTOP);
    if (!WaitUntil([&] { return term.Stopped() || !term.Running(); }, 5s)) break;
    if (!term.Running() || (term.CurrentTermios().c_lflag & ICANON) != 0) {
      term.Signal(SIGCONT);
      break;
    }
    term.SendBytes("x");
    ASSERT_TRUE(WaitUntil([&] { return term.PendingInput() > 0; }, 1s));
    term.Signal(SIGCONT);
    const auto given_up = std::chrono::steady_clock::now() + 500ms;
    while (term.PendingInput() > 0 && term.Running() && std::chrono::steady_clock::now() < given_up)
      std::this_thread::sleep_for(100us);
    read = term.PendingInput() == 0;
  }
  ASSERT_EQ(term.WaitForExitCode(60s), 0) << Why(term);
  EXPECT_GT(typed, 10);
  EXPECT_EQ(term.TakePendingInput(), "") << "typed bytes left for the shell";

  EXPECT_EQ(term.FindText("Boards you can drop this off at"), (std::pair{27, 4})) << Why(term);
  const auto generating = term.FindText("Generating zq-kvapp.APP...");
  ASSERT_TRUE(generating) << Why(term);
  // The prompt comes on the fresh row under "Generating", and nothing of the
  // last screen has scrolled away.
  EXPECT_EQ(term.Cursor().row, generating->second + 1);
  EXPECT_EQ(term.Cursor().column, 1);
  EXPECT_EQ(term.ScrolledOffLines(), scrolled_at_start);
  ExpectTerminalGivenBack(term);
}

struct ColourCase {
  const char* name;
  std::string term;
  std::vector<std::string> env;
  // Expected for the intro's "[" at column 28, row 22: text colour 5 (magenta) on black.
  std::optional<int> fg_index;
  std::optional<int> bg_index;
};

class TerminalColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColours, DepthFollowsTheEnvironment) {
  const ColourCase& c = GetParam();
  PtyTerminal term({.term = c.term, .env = c.env});
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  const Rgb magenta{170, 0, 170};
  // Shown in full once the fade-in is over.
  const auto faded_in = [&] {
    const ScreenCell cell = term.CellAt(28, 22);
    return c.fg_index ? cell.fg_index == c.fg_index : cell.fg == magenta;
  };
  for (int i = 0; i < 150 && !faded_in(); ++i) PtyTerminal::Sleep(100ms);
  const ScreenCell cell = term.CellAt(28, 22);
  EXPECT_EQ(cell.codepoint, U'[');
  EXPECT_EQ(cell.fg_index, c.fg_index);
  EXPECT_EQ(cell.bg_index, c.bg_index);
  EXPECT_FALSE(cell.bg_default);
  if (!c.fg_index) {
    EXPECT_EQ(cell.fg, magenta);
    EXPECT_EQ(cell.bg, (Rgb{0, 0, 0}));
  }
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  ExpectTerminalGivenBack(term);
}

void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TerminalColours,
    ::testing::Values(ColourCase{"TrueColor", "xterm-256color", {"COLORTERM=truecolor"}, {}, {}},
                      ColourCase{"KnownTerminal", "xterm-kitty", {}, {}, {}},
                      // The cube's (175, 0, 175) is the nearest to (170, 0, 170).
                      ColourCase{"Colours256", "xterm-256color", {}, 127, 16},
                      ColourCase{"Colours16", "xterm", {}, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalRun, LinuxConsoleCarriesTheDacInItsOwnPaletteAndGetsItBack) {
  // libvterm does not know the console's palette sequence, so only the bytes
  // are looked at here.
  PtyTerminal term({.term = "linux"});
  const auto magenta_set = [&] { return term.Output().find("\x1b]P5aa00aa") != std::string::npos; };
  for (int i = 0; i < 200 && !magenta_set(); ++i) PtyTerminal::Sleep(100ms);
  EXPECT_TRUE(magenta_set()) << "text colour 5 in full colour in slot 5 after the fade-in";
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  const std::string out = term.Output();
  const std::size_t reset = out.rfind("\x1b]R");
  EXPECT_TRUE(reset != std::string::npos && reset > out.rfind("\x1b]P")) << "palette reset";
  EXPECT_EQ(out.find("\x1b[?2026"), std::string::npos) << "no synchronized output on the console";
  EXPECT_EQ(out.find("\x1b[3 q"), std::string::npos) << "no cursor-shape sequence for the console";
  EXPECT_EQ(out.find("\x1b[0 q"), std::string::npos) << "no cursor-shape sequence for the console";
  EXPECT_EQ(out.find("\x1b[38;"), std::string::npos) << "colours by the console's palette only";
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
}

TEST(TerminalKeys, KittyProtocolIsPushedWhenAnsweredAndPoppedAtTheEnd) {
  PtyTerminal term({.answer_kitty_keyboard_query = true});
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  EXPECT_NE(term.Output().find("\x1b[>1u"), std::string::npos);
  term.SendBytes("\x1b[27u");  // Esc as kitty sends it: any key leaves the intro
  ASSERT_TRUE(term.WaitForText("applying for", kScreenChange)) << Why(term);
  // Ctrl+C as kitty sends it; the menu ignores the break, which ends the
  // run at the form's first write once Enter has chosen.
  term.SendBytes("\x1b[99;5u\r");
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  const std::string out = term.Output();
  EXPECT_NE(out.find("\x1b[<u", out.rfind("\x1b[?2026l")), std::string::npos);
  ExpectTerminalGivenBack(term);
}

TEST(TerminalKeys, ATerminalThatAnswersNoQueryGetsLegacyKeys) {
  PtyTerminal term({.answer_queries = false});
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  EXPECT_EQ(term.Output().find("\x1b[>1u"), std::string::npos);
  term.PressKey(VTERM_KEY_ESCAPE);  // a lone ESC: Esc after the timeout
  ASSERT_TRUE(term.WaitForText("applying for", kScreenChange)) << Why(term);
  term.TypeChar('c', VTERM_MOD_CTRL);
  term.PressKey(VTERM_KEY_ENTER);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  ExpectTerminalGivenBack(term);
}

// The status request that paces the fades: a terminal that answers it at
// the start is asked again after its frames, one that does not never again,
// and no answer is left for the shell.
class TerminalStatusRequests : public ::testing::TestWithParam<bool> {};

TEST_P(TerminalStatusRequests, FollowFramesOnlyWhereTheTerminalAnswers) {
  const bool answers = GetParam();
  PtyTerminal term({.answer_status_query = answers});
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", kScreenChange)) << Why(term);
  term.TypeChar('c', VTERM_MOD_CTRL);
  term.PressKey(VTERM_KEY_ENTER);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  const std::size_t requests = Occurrences(term.Output(), "\x1b[5n");
  if (answers) {
    EXPECT_GT(requests, 1u);
  } else {
    EXPECT_EQ(requests, 1u) << "asked again after no answer at the start";
  }
  EXPECT_EQ(term.TakePendingInput(), "") << "an answer left for the shell";
  ExpectTerminalGivenBack(term);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalStatusRequests, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThatAnswers" : "ThatDoesNot";
                         });

}  // namespace
}  // namespace korvane::e2e
