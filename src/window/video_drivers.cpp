/*
 * Narrows a list of SDL driver names to those a visible window can open on, or gives the reason
 * none is left. The names come from the request or, when that is empty, from the displays named;
 * they are checked in order and those that pass are joined again with commas. The Wayland check
 * comes in as a callback; the probe here connects, listens for a seat and disconnects.
 */
#include "window/video_drivers.h"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace korvane {

namespace {

// SDL's drivers that draw nowhere anyone can see.
bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

// The views point into the text behind `list`, which must outlive them. Empty names are dropped:
// "x11,,wayland" gives two.
std::vector<std::string_view> SplitNames(std::string_view list) {
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

// Runs during the probe's roundtrip, once per announced global; `data` is the probe's `seat` flag.
void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

}  // namespace

VideoDriverChoice ChooseVideoDrivers(std::string_view requested, bool x_display_named,
                                     bool wayland_display_named,
                                     const std::function<WaylandDisplayState()>& wayland) {
  std::vector<std::string_view> candidates;
  if (!requested.empty()) {
    candidates = SplitNames(requested);
  } else {
    if (x_display_named) candidates.push_back("x11");
    if (wayland_display_named) candidates.push_back("wayland");
  }
  VideoDriverChoice choice;
  std::optional<WaylandDisplayState> wayland_state;
  for (const std::string_view driver : candidates) {
    if (ShowsNothing(driver)) {
      choice.refusal = "SDL_VIDEODRIVER names no driver that shows a window";
      continue;
    }
    if (driver == "wayland") {
      // Kept after the first call, so a list naming wayland twice probes once.
      if (!wayland_state) wayland_state = wayland();
      // SDL 2.26 crashes on a compositor without a seat.
      if (*wayland_state == WaylandDisplayState::kNoSeat) {
        choice.refusal = "the Wayland display offers no seat (no keyboard)";
        continue;
      }
      if (*wayland_state == WaylandDisplayState::kUnreachable) {
        choice.refusal = "no Wayland display answers";
        continue;
      }
    }
    if (!choice.drivers.empty()) choice.drivers += ',';
    choice.drivers += driver;
  }
  // One usable driver outweighs earlier refusals: "dummy,x11" gives "x11" and no reason.
  if (!choice.drivers.empty()) choice.refusal.clear();
  // Reached when there was no candidate at all, as with a request of only commas.
  if (choice.drivers.empty() && choice.refusal.empty()) choice.refusal = "no display";
  return choice;
}

WaylandDisplayState ProbeWaylandDisplay() {
  // libwayland looks for a relative name in XDG_RUNTIME_DIR, and says so on
  // standard error when that is not set.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if ((name == nullptr || name[0] != '/') && (runtime == nullptr || runtime[0] == '\0')) {
    return WaylandDisplayState::kUnreachable;
  }
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return WaylandDisplayState::kUnreachable;
  bool seat = false;
  static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &seat);
  // The globals arrive as events, so `seat` means nothing until this roundtrip has dispatched
  // them; a negative result is a failed connection.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return WaylandDisplayState::kUnreachable;
  return seat ? WaylandDisplayState::kUsable : WaylandDisplayState::kNoSeat;
}

}  // namespace korvane
