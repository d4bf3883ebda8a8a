// The test terminal itself: what it shows must be what a real terminal shows
// for the same bytes, however the pty cuts them into reads. A glyph cut in
// two between reads once made a screen look out of step with the program
// (cells left over after a screen change, the rest of a row one cell right).
#include <gtest/gtest.h>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

TEST(TestTerminal, AGlyphCutBetweenTwoReadsShowsWhole) {
  // "A", then the first byte of U+2593 (three bytes in UTF-8); a moment
  // later the rest of it and "B": two reads, the cut inside the glyph.
  RunOptions options;
  options.binary = "/bin/sh";
  options.args = {"-c", "printf 'A\\342'; sleep 0.3; printf '\\226\\223B'; sleep 0.3"};
  PtyTerminal term(options);
  ASSERT_EQ(term.WaitForExitCode(10s), 0);
  EXPECT_EQ(term.RowText(1).substr(0, 5), "A\u2593B");
}

}  // namespace
}  // namespace korvane::e2e
