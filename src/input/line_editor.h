// The line editor every answer is typed in: characters are echoed at the
// cursor, Backspace removes the last one, Esc wipes them all, Enter ends.
#pragma once

#include <cstdint>

#include "console/short_string.h"

namespace korvane {

// Edits one answer at the cursor, in the current TextAttr: at most maxLen
// characters, Backspace, Esc, and Enter to finish. Returns the text as typed.
String255 ReadField(std::uint8_t maxLen);
// Removes `count` characters left of the cursor: 8, 32, 8 per character, as
// one write each.
void EraseBack(std::uint8_t count);

}  // namespace korvane
