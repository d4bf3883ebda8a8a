// Which of SDL's video drivers the window may open on: only those that show
// a window to someone at a keyboard. SDL would otherwise fall back to its
// offscreen or dummy driver when no display answers, and the run would go on
// unseen, waiting for keys nobody can press.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

enum class WaylandDisplayState : std::uint8_t {
  kUsable,       // answers and offers a seat (a keyboard)
  kNoSeat,       // answers without a seat: SDL cannot take keys from it
  kUnreachable,  // no compositor answers at the name
};

struct VideoDriverChoice {
  std::string drivers;  // SDL's driver names, comma-separated, in order
  std::string refusal;  // why there is none, when `drivers` is empty
};

// `requested` is SDL_VIDEODRIVER (possibly empty); the displays named are
// DISPLAY's and WAYLAND_DISPLAY's. `wayland` is asked only when a Wayland
// driver would be tried.
VideoDriverChoice ChooseVideoDrivers(std::string_view requested, bool x_display_named,
                                     bool wayland_display_named,
                                     const std::function<WaylandDisplayState()>& wayland);

// This process: what the Wayland display SDL would connect to offers.
WaylandDisplayState ProbeWaylandDisplay();

}  // namespace korvane
