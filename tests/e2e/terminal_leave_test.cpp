// What a run leaves in the terminal beyond its modes: the cursor's style as
// the terminal had it, and synchronized output closed as often as opened.
#include <gtest/gtest.h>

#include <string>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

std::string Why(const PtyTerminal& term) {
  return "screen:\n" + term.ScreenText() + "stderr: " + term.StandardError();
}

// Every DECSCUSR in the bytes, in order ("4 q" for CSI 4 SP q).
std::vector<std::string> CursorStyles(const std::string& out) {
  std::vector<std::string> styles;
  for (std::size_t at = out.find(" q"); at != std::string::npos; at = out.find(" q", at + 2)) {
    std::size_t start = at;
    while (start > 0 && out[start - 1] >= '0' && out[start - 1] <= '9') --start;
    if (start >= 2 && out.compare(start - 2, 2, "\x1b[") == 0) {
      styles.push_back(out.substr(start, at + 2 - start));
    }
  }
  return styles;
}

std::string Joined(const std::vector<std::string>& styles) {
  std::string out;
  for (const std::string& style : styles) out += (out.empty() ? "" : ", ") + style;
  return out.empty() ? "(none)" : out;
}

struct CursorStyleCase {
  const char* name;
  RunOptions options;
  bool to_the_form;  // through the form, whose fields show the cursor
  std::string styles_sent;
  int shape_after;  // VTERM_PROP_CURSORSHAPE_*
  bool blink_after;
};

void PrintTo(const CursorStyleCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalCursorStyle : public ::testing::TestWithParam<CursorStyleCase> {};

TEST_P(TerminalCursorStyle, ComesBackAsTheTerminalHadIt) {
  const CursorStyleCase& c = GetParam();
  PtyTerminal term(c.options);
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  if (c.to_the_form) {
    term.PressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(term.WaitForText("applying for", 30s)) << Why(term);
    term.PressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(term.WaitForText("alias", 30s)) << Why(term);
    ASSERT_TRUE(WaitUntil([&] { return term.Cursor().visible; }, 10s));
  }
  term.TypeChar('c', VTERM_MOD_CTRL);
  ASSERT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_EQ(Joined(CursorStyles(term.Output())), c.styles_sent);
  EXPECT_EQ(term.Cursor().shape, c.shape_after);
  EXPECT_EQ(term.Cursor().blink, c.blink_after);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, TerminalCursorStyle,
    ::testing::Values(
        // The style answered at the start is put back exactly.
        CursorStyleCase{"SteadyUnderline",
                        {.cursor_style = 4},
                        true,
                        "3 q, 4 q",
                        VTERM_PROP_CURSORSHAPE_UNDERLINE,
                        false},
        CursorStyleCase{"SteadyBar",
                        {.cursor_style = 6},
                        true,
                        "3 q, 6 q",
                        VTERM_PROP_CURSORSHAPE_BAR_LEFT,
                        false},
        // No answer: the terminal keeps its own style throughout, and
        // nothing is sent for it.
        CursorStyleCase{"NoAnswer",
                        {.answer_cursor_style_query = false, .cursor_style = 2},
                        true,
                        "(none)",
                        VTERM_PROP_CURSORSHAPE_BLOCK,
                        false},
        // tmux answers nothing, and takes 0 for its own default style.
        CursorStyleCase{"NoAnswerFromTmux",
                        {.term = "tmux-256color", .answer_cursor_style_query = false},
                        true,
                        "3 q, 0 q",
                        VTERM_PROP_CURSORSHAPE_BLOCK,
                        true},
        // GNU screen answers nothing and passes the style on to the terminal
        // around it, which nobody asked: nothing is sent.
        CursorStyleCase{"NoAnswerFromGnuScreen",
                        {.term = "screen-256color",
                         .env = {"STY=1.test"},
                         .answer_cursor_style_query = false,
                         .cursor_style = 4},
                        true,
                        "(none)",
                        VTERM_PROP_CURSORSHAPE_UNDERLINE,
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::e2e
