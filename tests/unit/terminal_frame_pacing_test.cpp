// Which frames a terminal that lags behind may skip: only fade steps that a
// later frame of the same picture shows better, and key waits' frames that
// the next one shows with more.
#include <gtest/gtest.h>

#include "terminal/terminal_device.h"

namespace korvane {
namespace {

TEST(TerminalFramePacing, OnlyStepsOfOnePictureAndKeyWaitsGiveWay) {
  struct Case {
    const char* what;
    bool held_is_step, next_is_step, same_picture, gives_way;
  };
  const Case cases[] = {
      {"a fade step, then the next step", true, true, true, true},
      {"a fade's last step, then the new picture's first", true, true, false, false},
      {"a fade's last step, then the key wait after it", true, false, true, true},
      {"a fade's last step, then a message drawn over it", true, false, false, false},
      {"a key wait's frame, then the next key's echo", false, false, false, true},
      {"a key wait's frame, then the same screen again", false, false, true, true},
      {"a screen at rest, then the first step of its fade", false, true, true, false},
      {"a screen at rest, then a new picture", false, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayGiveWay(c.held_is_step, c.next_is_step, c.same_picture), c.gives_way) << c.what;
  }
}

}  // namespace
}  // namespace korvane
