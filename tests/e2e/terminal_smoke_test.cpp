// The harness itself on the real program: it starts, shows the intro and
// ends on Ctrl+C with the break exit code.
#include <gtest/gtest.h>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

TEST(TerminalSmoke, IntroAppearsAndCtrlCEndsTheRun) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter", 20s)) << term.ScreenText();
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << term.ScreenText();
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()))
      << DescribeTtyModes(term.TermiosAtStart()) << " / "
      << DescribeTtyModes(term.CurrentTermios());
}

}  // namespace
}  // namespace korvane::e2e
