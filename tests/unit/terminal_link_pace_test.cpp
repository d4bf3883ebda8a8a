// The link's pace, learnt from the answers to status requests, on a clock
// of the test's own: what is in flight, how fast the link drains, and when a
// fade step may go out.
#include "terminal/link_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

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
  EXPECT_EQ(pace.RoundTrip(), 20);
  // An answer that was slow to come back (1,000 ms carrying, and the round
  // trip) does not slow the link down...
  frame(kFrame, 1020);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);
  // ... but a link that has slowed down is followed within a few frames.
  for (std::size_t i = 1; i < LinkPace::kTimings; ++i) frame(kFrame, 1020);
  EXPECT_DOUBLE_EQ(pace.Rate(), 10.0);
}

// Over a link that delivers in reads (a pty read, a TCP segment), two
// frames can arrive in one read: the second's answer comes with the first's
// and times nothing of its own. Taken alone it would make a 20-byte link
// look 10,000 bytes a millisecond fast.
TEST(LinkPace, AnswersReadTogetherTimeTheirBytesTogether) {
  LinkPace pace;
  pace.Asked(kFrame, 0);
  pace.Asked(2 * kFrame, 10);
  pace.Answered(1000);
  pace.Answered(1000);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);  // 20,000 bytes in the 1,000 ms of both
  pace.Asked(3 * kFrame, 1100);
  pace.Answered(1600);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20.0);
}

TEST(LinkPace, ARoundTripIsTimedByLittleOutputAndTakenOffTheRate) {
  LinkPace pace;
  // The start's request, with little before it: 200 ms there and back.
  pace.Asked(100, 0);
  pace.Answered(200);
  EXPECT_EQ(pace.RoundTrip(), 200);
  EXPECT_EQ(pace.Rate(), 0.0);
  // A frame answered 210 ms after it went: the link carried it in 10 ms.
  pace.Asked(100 + kFrame, 1000);
  pace.Answered(1210);
  EXPECT_DOUBLE_EQ(pace.Rate(), 1000.0);
  // A slower echo leaves the least round trip; a quicker one lowers it.
  pace.Asked(130 + kFrame, 2000);
  pace.Answered(2300);
  EXPECT_EQ(pace.RoundTrip(), 200);
  pace.Asked(160 + kFrame, 3000);
  pace.Answered(3150);
  EXPECT_EQ(pace.RoundTrip(), 150);
}

// A link that carries `rate` bytes a millisecond, one frame after the
// other, and whose answers come back `round_trip` ms after the terminal
// read what was before them; the pace sees only the answers. As the device
// does, a held step is looked at again when an answer comes and when the
// next step replaces it.
struct FarLink {
  const char* name;
  double rate;  // bytes a millisecond
  TimeMs round_trip;
};

void PrintTo(const FarLink& link, std::ostream* out) {
  *out << link.name;
}

struct FadeOverLink {
  int steps_held = 0;          // steps that gave way to the next one
  int held_once_timed = 0;     // of those, after the first frame was answered
  double most_backlog_ms = 0;  // the most the link still had to carry at a write
  double busy_share = 0;       // of the fade's time, how much the link was carrying
  int frames = 0;              // frames written during the fade
  int requests = 0;            // of those, how many a status request followed
};

FadeOverLink FadeOver(const FarLink& link) {
  LinkPace pace;
  std::uint64_t queued = 0;
  double link_free_at = 0;  // when the link has carried everything written
  double busy_ms = 0;
  std::deque<double> answers;  // when each owed answer comes back
  FadeOverLink fade;
  // A frame the pace let go; the fade's last step goes whatever it says.
  const auto write = [&](std::uint64_t bytes, TimeMs now, bool paced = true) {
    if (paced) {
      fade.most_backlog_ms =
          std::max(fade.most_backlog_ms, link_free_at - static_cast<double>(now));
    }
    queued += bytes;
    const bool ask = pace.ShouldAsk(bytes, now);
    if (ask) {
      pace.Asked(queued, now);
    } else {
      pace.NotAsked(queued);
    }
    const double start = std::max(link_free_at, static_cast<double>(now));
    link_free_at = start + static_cast<double>(bytes) / link.rate;
    busy_ms += link_free_at - start;
    if (ask) answers.push_back(link_free_at + static_cast<double>(link.round_trip));
    ++fade.frames;
    if (ask) ++fade.requests;
  };
  const auto answer_until = [&](TimeMs until, bool step_held) {
    while (!answers.empty() && answers.front() <= static_cast<double>(until)) {
      const auto at = static_cast<TimeMs>(std::ceil(answers.front()));
      answers.pop_front();
      pace.Answered(at);
      if (step_held && pace.MayWrite(queued, at)) {
        write(kFrame, at);
        step_held = false;
      }
    }
    return step_held;
  };
  // The start-up's request, then the picture drawn in black.
  write(100, 0);
  answer_until(1000, false);
  write(kFrame, 1000, false);
  busy_ms = 0;
  fade.frames = fade.requests = 0;
  const TimeMs first = 1000 + LinkPace::kStepMs;
  const TimeMs last = first + 74 * LinkPace::kStepMs;
  bool held = false;
  for (TimeMs now = first; now <= last; now += LinkPace::kStepMs) {
    held = answer_until(now, held);
    if (held) {
      ++fade.steps_held;
      if (pace.Rate() > 0) ++fade.held_once_timed;
    }
    held = !pace.MayWrite(queued, now);
    if (!held) write(kFrame, now);
  }
  if (held) write(kFrame, last, false);
  fade.busy_share = busy_ms / static_cast<double>(last - first + LinkPace::kStepMs);
  return fade;
}

// A link that carries a frame within a step is never held back, however far
// away the terminal is: only the steps before the first frame is answered
// (and the link timed) go one at a time.
class LinkPaceFastFarLink : public ::testing::TestWithParam<FarLink> {};

TEST_P(LinkPaceFastFarLink, HoldsNoStepBackOnceTimed) {
  const FadeOverLink fade = FadeOver(GetParam());
  EXPECT_EQ(fade.held_once_timed, 0);
  EXPECT_LE(fade.steps_held, GetParam().round_trip / LinkPace::kStepMs);
  // Once it is known to carry many frames a step, it is asked now and then.
  EXPECT_LE(fade.requests, 10) << "of " << fade.frames << " frames";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkPaceFastFarLink,
                         ::testing::Values(FarLink{"Unlimited50ms", 1e6, 50},
                                           FarLink{"Unlimited200ms", 1e6, 200},
                                           FarLink{"OneMegabyte100ms", 1000, 100},
                                           FarLink{"OneMegabyte200ms", 1000, 200},
                                           FarLink{"OneMegabyte500ms", 1000, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link slower than the frames, near or far: a write never finds more than
// one step's worth still to carry (and what the frame before it left), and
// the link is kept busy.
class LinkPaceSlowLink : public ::testing::TestWithParam<FarLink> {};

TEST_P(LinkPaceSlowLink, KeepsOneStepInFlightAndTheLinkBusy) {
  const FarLink& link = GetParam();
  const FadeOverLink fade = FadeOver(link);
  EXPECT_GT(fade.steps_held, 0);
  EXPECT_LE(fade.most_backlog_ms, static_cast<double>(LinkPace::kStepMs) + 1);
  EXPECT_GE(fade.busy_share, 0.85);
  EXPECT_EQ(fade.requests, fade.frames) << "a frame went out with no request after it";
}

INSTANTIATE_TEST_SUITE_P(Links, LinkPaceSlowLink,
                         ::testing::Values(FarLink{"TwentyKilobytesNear", 20, 1},
                                           FarLink{"TwentyKilobytes100ms", 20, 100},
                                           FarLink{"FiftyKilobytesNear", 50, 1},
                                           FarLink{"FiftyKilobytes200ms", 50, 200},
                                           FarLink{"HundredKilobytes200ms", 100, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkPace, ATerminalThatFallsSilentIsNoLongerWaitedFor) {
  LinkPace pace;
  pace.Asked(kFrame, 0);
  EXPECT_TRUE(pace.ShouldAsk(kFrame, 1000));
  EXPECT_FALSE(pace.MayWrite(kFrame, LinkPace::kSilenceMs - 1));
  EXPECT_TRUE(pace.MayWrite(kFrame, LinkPace::kSilenceMs));
  EXPECT_FALSE(pace.ShouldAsk(kFrame, LinkPace::kSilenceMs));
  // The answer comes after all: paced again.
  pace.Answered(LinkPace::kSilenceMs + 500);
  EXPECT_TRUE(pace.ShouldAsk(kFrame, LinkPace::kSilenceMs + 500));
  EXPECT_EQ(pace.Owed(), 0u);
  // An answer to no request changes nothing.
  pace.Answered(LinkPace::kSilenceMs + 600);
  EXPECT_EQ(pace.InFlight(kFrame, LinkPace::kSilenceMs + 600), 0u);
}

}  // namespace
}  // namespace korvane
