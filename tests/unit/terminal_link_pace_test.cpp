// The link's pace, learnt from the answers to status requests, on a clock
// of the test's own: what is in flight, how fast the link drains, and when a
// fade step may go out.
#include "terminal/link_pace.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A fade frame of a full screen in 24-bit colour is about this big.
constexpr std::uint64_t kFrame = 10'000;

TEST(LinkPace, AFastLinkNeverHoldsAStepBack) {
  LinkPace pace;
  std::uint64_t queued = 0;
  for (TimeMs now = 0; now < 3750; now += LinkPace::kStepMs) {
    ASSERT_TRUE(pace.MayWrite(queued, now)) << "at " << now << " ms";
    queued += kFrame;
    pace.Asked(queued, now);
    pace.Answered(now + 1);
  }
  EXPECT_GE(pace.Rate(), static_cast<double>(kFrame));
}

TEST(LinkPace, UntilTheLinkIsTimedOneFrameAtATime) {
  LinkPace pace;
  pace.Asked(kFrame, 0);
  EXPECT_FALSE(pace.MayWrite(kFrame, 50));
  EXPECT_FALSE(pace.MayWrite(kFrame, 450));
  pace.Answered(500);
  EXPECT_TRUE(pace.MayWrite(kFrame, 500));
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);  // 10,000 bytes in 500 ms
}

// A link of 20 bytes a millisecond, timed by one frame: the next frame goes
// out once no more than one step's worth (1,000 bytes) is left of the last,
// and the estimate never runs past the oldest request.
TEST(LinkPace, AStepGoesOutOnceNoMoreThanAStepsWorthIsInFlight) {
  LinkPace pace;
  pace.Asked(kFrame, 0);
  pace.Answered(500);
  pace.Asked(2 * kFrame, 500);
  struct Case {
    TimeMs now;
    std::uint64_t in_flight;
    bool may_write;
  };
  const Case cases[] = {
      {500, 10'000, false}, {550, 9'000, false}, {900, 2'000, false},
      {950, 1'000, true},   {990, 200, true},    {5000, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pace.InFlight(2 * kFrame, c.now), c.in_flight) << "at " << c.now << " ms";
    EXPECT_EQ(pace.MayWrite(2 * kFrame, c.now), c.may_write) << "at " << c.now << " ms";
  }
  // A third frame before the second is answered: whatever the rate says,
  // what follows the oldest request is still on its way.
  pace.Asked(3 * kFrame, 950);
  EXPECT_EQ(pace.InFlight(3 * kFrame, 5000), kFrame);
  EXPECT_FALSE(pace.MayWrite(3 * kFrame, 5000));
  // Its answer: the link carried it from 500 ms, when the first was read.
  pace.Answered(1000);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);
  EXPECT_EQ(pace.InFlight(3 * kFrame, 1000), kFrame);
  EXPECT_EQ(pace.InFlight(3 * kFrame, 1200), kFrame - 4'000);
}

TEST(LinkPace, TheRateIsTimedFromWhenTheBytesWereWrittenNotFromTheLastAnswer) {
  LinkPace pace;
  pace.Asked(kFrame, 0);
  pace.Answered(500);
  // Idle for 1.5 s, then another frame: 500 ms again.
  pace.Asked(2 * kFrame, 2000);
  pace.Answered(2500);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);
}

TEST(LinkPace, TheRateIsTheBestOfTheRecentTimingsOfFramesNotOfEchoes) {
  LinkPace pace;
  std::uint64_t queued = 0;
  TimeMs now = 0;
  const auto frame = [&](std::uint64_t bytes, TimeMs takes_ms) {
    queued += bytes;
    pace.Asked(queued, now);
    now += takes_ms;
    pace.Answered(now);
    now += 100;
  };
  frame(kFrame, 500);  // 20 bytes a millisecond
  // A key's echo answered after 20 ms says how long an answer takes to come
  // back, not how fast the link is.
  frame(30, 20);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);
  // An answer that was slow to come back does not slow the link down...
  frame(kFrame, 1000);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);
  // ... but a link that has slowed down is followed within a few frames.
  for (std::size_t i = 1; i < LinkPace::kTimings; ++i) frame(kFrame, 1000);
  EXPECT_DOUBLE_EQ(pace.Rate(), 10.0);
}

TEST(LinkPace, ATerminalThatFallsSilentIsNoLongerWaitedFor) {
  LinkPace pace;
  pace.Asked(kFrame, 0);
  EXPECT_TRUE(pace.ShouldAsk(1000));
  EXPECT_FALSE(pace.MayWrite(kFrame, LinkPace::kSilenceMs - 1));
  EXPECT_TRUE(pace.MayWrite(kFrame, LinkPace::kSilenceMs));
  EXPECT_FALSE(pace.ShouldAsk(LinkPace::kSilenceMs));
  // The answer comes after all: paced again.
  pace.Answered(LinkPace::kSilenceMs + 500);
  EXPECT_TRUE(pace.ShouldAsk(LinkPace::kSilenceMs + 500));
  EXPECT_EQ(pace.Owed(), 0u);
  // An answer to no request changes nothing.
  pace.Answered(LinkPace::kSilenceMs + 600);
  EXPECT_EQ(pace.InFlight(kFrame, LinkPace::kSilenceMs + 600), 0u);
}

}  // namespace
}  // namespace korvane
