// Which host the program runs on: the terminal it was started in, or a
// desktop window when it was started without one (from the desktop's menu)
// and a display is there, or when asked for with --window. With neither a
// terminal nor a display the terminal device refuses, naming what it needs.
#pragma once

#include <cstdint>

namespace korvane {

enum class Host : std::uint8_t { kTerminal, kWindow };

Host ChooseHost(bool window_option, bool on_terminal, bool display_present);

// This process: standard input and output are both terminals.
bool StartedOnTerminal();
// This process: DISPLAY or WAYLAND_DISPLAY names a display.
bool DisplayPresent();

}  // namespace korvane
