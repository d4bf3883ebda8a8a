// What a terminal smaller than the program's screen shows instead of a
// broken picture: the size wanted and the size it has, wrapped onto as many
// rows as its width needs, so that both sizes are always in view.
#pragma once

#include <string>
#include <vector>

#include "terminal/tty.h"

namespace korvane {

// The notice's rows for a terminal of `size`, none longer than its width and
// no more of them than it has rows (a shorter wording where the sentence does
// not fit).
std::vector<std::string> TooSmallNotice(TerminalSize size);

}  // namespace korvane
