// A real fade as a terminal shows it: the colour of a magenta cell of the
// intro rises step by step from black to its full value, and at the next
// screen change falls step by step to black, taking the full fade time.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Rgb kMagenta{170, 0, 170};  // DAC (42, 0, 42) in eight bits
constexpr int kColumn = 17;           // the "a" of "application" on the intro
constexpr int kRow = 18;

// Samples the cell's foreground until `done` holds for it, returning every
// distinct colour seen, in order.
template <typename Done>
std::vector<Rgb> SampleUntil(PtyTerminal& term, Done done, Milliseconds timeout) {
  std::vector<Rgb> seen;
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end) {
    const ScreenCell cell = term.CellAt(kColumn, kRow);
    if (cell.codepoint == U'a' && (seen.empty() || !(seen.back() == cell.fg))) {
      seen.push_back(cell.fg);
    }
    if (!seen.empty() && done(seen.back())) break;
    PtyTerminal::Sleep(2ms);
  }
  return seen;
}

TEST(Fade, MagentaRisesFromBlackAndFallsBackInFullSteps) {
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  PtyTerminal term(options);

  const std::vector<Rgb> rising = SampleUntil(
      term, [](const Rgb& c) { return c == kMagenta; }, 20s);
  ASSERT_FALSE(rising.empty()) << term.ScreenText();
  EXPECT_EQ(rising.back(), kMagenta) << "the fade-in ends exactly on the saved colour";
  for (std::size_t i = 1; i < rising.size(); ++i) {
    EXPECT_GE(rising[i].r, rising[i - 1].r) << "step " << i;
    EXPECT_EQ(rising[i].g, 0) << "step " << i;
    EXPECT_EQ(rising[i].r, rising[i].b) << "step " << i;
  }
  // 42 six-bit levels, one per 50 ms step: most of them must be seen.
  EXPECT_GE(rising.size(), 30u) << "the colour jumped instead of fading";

  PtyTerminal::Sleep(200ms);
  const auto enter = Clock::now();
  term.PressKey(VTERM_KEY_ENTER);
  const std::vector<Rgb> falling = SampleUntil(
      term, [](const Rgb& c) { return c == Rgb{}; }, 20s);
  ASSERT_FALSE(falling.empty());
  EXPECT_EQ(falling.back(), Rgb{}) << "the fade-out ends on black";
  for (std::size_t i = 1; i < falling.size(); ++i) {
    EXPECT_LE(falling[i].r, falling[i - 1].r) << "step " << i;
  }
  EXPECT_GE(falling.size(), 30u) << "the colour jumped instead of fading";

  // The title is drawn only when all 75 steps of the fade-out are over.
  ASSERT_TRUE(term.WaitForText("korvane appgen", 20s)) << term.ScreenText();
  const auto fade_out = Clock::now() - enter;
  EXPECT_GE(fade_out, 3750ms);
}

}  // namespace
}  // namespace korvane::e2e
