#pragma once

#include <cstdint>

namespace korvane {

// The highlighted item, 1..4, numbered like Position.
extern std::uint16_t MenuState;

// Moves the highlight with Up and Down and sets Position on Enter.
void ChoosePosition();

}  // namespace korvane
