// Which of SDL's video drivers the window may open on: never one that shows
// nothing, never Wayland on a compositor SDL cannot take keys from.
#include "window/video_drivers.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Runs ChooseVideoDrivers over a table of requests and displays, and checks the driver list, the
// refusal text and whether the compositor was asked. The compositor's state is passed as a
// callback, not a value, so the test can count the calls. In the table either drivers or a refusal
// is set, not both.
struct DriverCase {
  const char* requested;
  bool x_display;
  bool wayland_display;
  // What the callback answers; it has no bearing on rows where asks_compositor is false.
  WaylandDisplayState wayland;
  std::string drivers;
  std::string refusal;
  bool asks_compositor;  // only where a Wayland driver would be tried
};

TEST(VideoDrivers, OnlyDriversThatShowAWindowToSomeoneAtAKeyboard) {
  using enum WaylandDisplayState;
  // An empty request goes by the displays present. A named driver is taken without its display
  // flag, so "wayland" with no Wayland display still asks the compositor. Names that show nothing,
  // and empty ones, drop out of a list: "dummy,x11" leaves "x11".
  const DriverCase cases[] = {
      {"", true, false, kUsable, "x11", "", false},
      {"", false, true, kUsable, "wayland", "", true},
      {"", true, true, kUsable, "x11,wayland", "", true},
      {"", true, true, kNoSeat, "x11", "", true},
      {"", false, true, kNoSeat, "", "the Wayland display offers no seat (no keyboard)", true},
      {"", false, true, kUnreachable, "", "no Wayland display answers", true},
      {"", false, false, kUsable, "", "no display", false},
      {"wayland", false, false, kNoSeat, "", "the Wayland display offers no seat (no keyboard)",
       true},
      {"wayland", true, false, kUsable, "wayland", "", true},
      {"kmsdrm", false, false, kUsable, "kmsdrm", "", false},
      {"offscreen", true, false, kUsable, "", "SDL_VIDEODRIVER names no driver that shows a window",
       false},
      {"dummy,x11", false, false, kUsable, "x11", "", false},
      {"x11,,offscreen", false, false, kUsable, "x11", "", false},
  };
  for (const DriverCase& c : cases) {
    // Counted afresh for each case, so that a second call would fail as well as a needless one.
    int asked = 0;
    const VideoDriverChoice choice =
        ChooseVideoDrivers(c.requested, c.x_display, c.wayland_display, [&] {
          ++asked;
          return c.wayland;
        });
    const std::string input = std::string("requested \"") + c.requested + "\", X " +
                              std::to_string(c.x_display) + ", Wayland " +
                              std::to_string(c.wayland_display);
    EXPECT_EQ(choice.drivers, c.drivers) << input;
    EXPECT_EQ(choice.refusal, c.refusal) << input;
    EXPECT_EQ(asked, c.asks_compositor ? 1 : 0)
        << "the compositor is asked only when Wayland would be tried: " << input;
  }
}

}  // namespace
}  // namespace korvane
