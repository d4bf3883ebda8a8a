/*
 * Accumulates mode bytes for leaving and resuming.
 */
#include "terminal/terminal_modes.h"

namespace korvane {

void TerminalModes::SwitchOn(std::string_view on, std::string_view off) {
  // Prepended, so A then B undoes B first.
  undo_.insert(0, off);
  redo_ += on;
}

}  // namespace korvane
