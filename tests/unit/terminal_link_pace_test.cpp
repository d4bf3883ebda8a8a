// The link's pace: learnt from how fast a full kernel buffer drains, then
// no more in flight than one fade step carries; forgotten once the output
// has drained.
#include "terminal/link_pace.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// A link of 20 bytes a millisecond whose kernel buffer filled at time 0
// after 24,000 bytes went out at once, then took what drained every 10 ms
// for `ms`.
LinkPace FullFor(TimeMs ms) {
  LinkPace pace;
  pace.Wrote(24'000, true, 0);
  for (TimeMs now = 10; now <= ms; now += 10) pace.Wrote(200, true, now);
  return pace;
}

TEST(LinkPace, AFastLinkIsNeverHeldBack) {
  LinkPace pace;
  for (TimeMs now = 0; now < 5000; now += 50) {
    EXPECT_EQ(pace.Room(now), LinkPace::kNoLimit);
    pace.Wrote(13'000, false, now);
  }
  EXPECT_EQ(pace.Rate(), 0);
}

TEST(LinkPace, ASlowLinkKeepsOneStepInFlight) {
  // Too short a time to believe.
  EXPECT_EQ(FullFor(200).Room(200), LinkPace::kNoLimit);
  LinkPace pace = FullFor(300);
  EXPECT_DOUBLE_EQ(pace.Rate(), 20);
  // What waits in the kernel (24,000 + 6,000 written, 6,000 carried; at
  // most a second's worth) drains before more goes: 20,000 bytes, less
  // the one step's 1,000 it may hold.
  EXPECT_EQ(pace.Room(300), 0u);
  EXPECT_EQ(pace.UntilRoom(300), 951);
  EXPECT_EQ(pace.Room(1300), 1000u);
  pace.Wrote(1000, false, 1300);
  EXPECT_EQ(pace.Room(1300), 0u);
  EXPECT_EQ(pace.Room(1325), 500u);
}

TEST(LinkPace, ARateIsForgottenOnceTheOutputHasDrained) {
  LinkPace pace = FullFor(300);
  pace.Wrote(100, false, 5000);
  EXPECT_EQ(pace.Rate(), 0);
  EXPECT_EQ(pace.Room(5000), LinkPace::kNoLimit);
}

}  // namespace
}  // namespace korvane
