// Runs of one character in terminal output, shortened with REP (CSI n b:
// print the character before it n more times) where that is shorter, for a
// terminal known to repeat. Only characters written one after another with
// nothing between are a run: a control or a sequence ends it, so each REP
// follows the very character it repeats.
#pragma once

#include <string>

namespace korvane {

// Rewrites `bytes` (UTF-8 text, C0 controls and ESC sequences, no strings)
// with its runs shortened; `scratch` is reused to spare allocations.
void ShortenRepeats(std::string& bytes, std::string& scratch);

}  // namespace korvane
