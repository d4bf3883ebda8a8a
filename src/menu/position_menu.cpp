#include "menu/position_menu.h"

#include "console/console.h"
#include "program/sequence.h"

namespace korvane {

std::uint16_t MenuState = 0;

// STAND-IN: Enter takes ANSI; nothing is drawn.
void ChoosePosition() {
  MenuState = 1;
  while ((ReadKeyStroke() >> 8) != 28) {
  }
  Position = MenuState;
}

}  // namespace korvane
