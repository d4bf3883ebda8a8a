#pragma once

#include <cstdint>

#include "console/short_string.h"

namespace korvane {

// Edits one answer at the cursor: at most maxLen characters, Backspace, Esc,
// and Enter to finish.
String255 ReadField(std::uint8_t maxLen);
// Removes `count` characters left of the cursor: 8, 32, 8 per character.
void EraseBack(std::uint8_t count);

}  // namespace korvane
