// What the terminal's compiled terminfo entry says about 24-bit colour: the
// extended capabilities RGB or Tc, which tmux, neovim and the -direct entries
// use. Reads the entry file itself (no curses library); a missing or
// malformed entry says nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// True when the entry for `term` has RGB or Tc. Looked for in the
// directories terminfo readers use: TERMINFO, ~/.terminfo, TERMINFO_DIRS,
// then the system's.
bool TerminfoHasTrueColour(const char* term);

// The same, for an entry's bytes.
bool EntryHasTrueColour(std::string_view entry);

// Where an entry for `term` may be, in the order to try.
std::vector<std::string> TerminfoCandidates(std::string_view term, const char* terminfo,
                                            const char* home, const char* terminfo_dirs);

}  // namespace korvane
