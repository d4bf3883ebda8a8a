// The position menu on the title screen: Up and Down move the highlight over
// the four positions, Enter takes the highlighted one into Position.
#pragma once

#include <cstdint>

namespace korvane {

// The highlighted item, 1..4, numbered like Position.
extern std::uint16_t MenuState;

// Moves the highlight with Up and Down and sets Position on Enter. Expects the
// title screen on display with item 1 highlighted and a black background in
// TextAttr.
void ChoosePosition();

// Waits for the next key and returns its whole key word (scan code high,
// character code low) in one read, so that no half of it stays behind for
// ReadKey.
std::uint16_t ReadScanCode();

}  // namespace korvane
