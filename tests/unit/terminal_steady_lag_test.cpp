// When the frames a fade is seen by are to show, on a clock of the test's
// own: each as late after it was presented as the latest of them in the run
// of steps, whatever its size.
#include "terminal/steady_lag.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace korvane {
namespace {

struct Step {
  const char* what;
  LaggedFrame frame;
  TimeMs now;
  std::optional<TimeMs> shows_at;  // nothing: it goes as it comes
};

void Play(SteadyLag& lag, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    EXPECT_EQ(lag.ShowAt(step.frame, step.now), step.shows_at) << step.what;
  }
}

LaggedFrame StepFrame(TimeMs presented, TimeMs shows_after) {
  return LaggedFrame{.step = true, .presented = presented, .shows_after = shows_after};
}

// A step with no bytes: the end of a fade, where the colours stand still.
Step Stillness(TimeMs at) {
  return Step{"the screen stands still",
              LaggedFrame{.step = true, .changes_nothing = true, .presented = at}, at,
              std::nullopt};
}

LaggedFrame RestFrame(TimeMs presented, TimeMs shows_after) {
  return LaggedFrame{.presented = presented, .shows_after = shows_after};
}

// At 20 KB/s: a bright picture's frames take 200 ms to cross, the next
// picture's first (dark) frame 40 ms, the screen at rest after it 5 ms.
// Both show 200 ms after they were presented, as the fade's first did; the
// steps in between and the keys typed at rest go as they come.
TEST(SteadyLag, TheFramesAFadeIsSeenByShowAsLateAsTheFirst) {
  SteadyLag lag;
  Play(lag, {
                {"a fade's first step", StepFrame(0, 200), 0, std::nullopt},
                {"a step between", StepFrame(50, 200), 210, std::nullopt},
                Stillness(3700),
                {"the step after a stillness, small", StepFrame(3750, 40), 3750, 3950},
                {"a step between, small", StepFrame(3800, 40), 3950, std::nullopt},
                {"the rest after the fade", RestFrame(7500, 5), 7500, 7700},
                {"a key's echo", RestFrame(9000, 5), 9000, std::nullopt},
            });
}

// Keys typed ahead: the screen rests for no time between a fade in and the
// next fade out, which is seen from the first. The lag goes on, and grows by
// the time the next fade's first step waited behind the rest: it shows
// 240 ms after it was presented, and so does the step after its stillness.
TEST(SteadyLag, AShortRestKeepsTheLag) {
  SteadyLag lag;
  Play(lag, {
                {"a fade's first step", StepFrame(0, 200), 0, std::nullopt},
                {"the rest after the fade", RestFrame(3750, 0), 3750, 3950},
                {"the next fade's first step", StepFrame(3760, 50), 3950, std::nullopt},
                Stillness(7460),
                {"after a stillness", StepFrame(7510, 40), 7510, 7750},
            });
}

// The first frame of a run was estimated to show 200 ms after it was
// presented; its answer says 300 ms. The next one a fade is seen by is held
// to that.
TEST(SteadyLag, WhenAFrameShowedIsLearntFromItsAnswer) {
  SteadyLag lag;
  LaggedFrame first = StepFrame(0, 200);
  first.end = 5000;
  first.asked = true;
  EXPECT_EQ(lag.ShowAt(first, 0), std::nullopt);
  lag.Read(4000, 250);  // not yet the frame's end
  EXPECT_EQ(lag.Lag(), 200);
  lag.Read(5000, 300);
  EXPECT_EQ(lag.Lag(), 300);
  EXPECT_EQ(lag.ShowAt(Stillness(3700).frame, 3700), std::nullopt);
  EXPECT_EQ(lag.ShowAt(StepFrame(3750, 40), 3750), 4050);
}

// A frame with no request of its own is not timed by a later answer, which
// would make it look later than it showed.
TEST(SteadyLag, OnlyAFramesOwnAnswerTimesIt) {
  SteadyLag lag;
  LaggedFrame first = StepFrame(0, 200);
  first.end = 5000;
  EXPECT_EQ(lag.ShowAt(first, 0), std::nullopt);
  lag.Read(9000, 900);
  EXPECT_EQ(lag.Lag(), 200);
}

TEST(SteadyLag, WhatIsNotHeld) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a lag within two steps: a fast link",
       {{"first", StepFrame(0, SteadyLag::kLeastHeldLagMs), 0, std::nullopt},
        Stillness(3700),
        {"after a stillness", StepFrame(3750, 5), 3750, std::nullopt},
        {"the rest", RestFrame(7500, 5), 7500, std::nullopt}}},
      {"a frame that changes nothing",
       {{"first", StepFrame(0, 200), 0, std::nullopt},
        {"no bytes",
         LaggedFrame{.step = true, .changes_nothing = true, .presented = 3750, .shows_after = 0},
         3750, std::nullopt}}},
      {"a frame already as late as the lag",
       {{"first", StepFrame(0, 200), 0, std::nullopt},
        Stillness(3700),
        {"after a stillness, late", StepFrame(3750, 40), 3960, std::nullopt}}},
      {"a run after a screen at rest starts afresh",
       {{"first", StepFrame(0, 200), 0, std::nullopt},
        {"the rest", RestFrame(3750, 5), 3750, 3950},
        {"the next run's first", StepFrame(9000, 40), 9000, std::nullopt},
        Stillness(12700),
        {"after a stillness", StepFrame(12750, 40), 12750, std::nullopt}}},
      {"a lag beyond the longest",
       {{"first", StepFrame(0, 5000), 0, std::nullopt},
        Stillness(3700),
        {"after a stillness", StepFrame(3750, 40), 3750, 3750 + SteadyLag::kLongestLagMs}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SteadyLag lag;
    Play(lag, c.steps);
  }
}

}  // namespace
}  // namespace korvane
