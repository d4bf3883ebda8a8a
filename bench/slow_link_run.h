// The run slow_link_bench and frame_trace watch: a 24-bit terminal behind a
// link of `bytes_per_second` (0: as fast as the bytes come), seeing them
// `latency` late, that holds each frame of synchronized output until all
// of it has come; and a whole run on it with every key typed as soon as its
// screen shows (Enter on the intro, Enter on the menu, where ANSI is
// highlighted from the start, and twelve answers at once).
#pragma once

#include <cstddef>

#include "harness/pty_terminal.h"

namespace korvane::e2e {

inline RunOptions SlowLinkTerminal(std::size_t bytes_per_second, Milliseconds latency) {
  RunOptions options;
  options.env = {"COLORTERM=truecolor"};
  options.read_bytes_per_second = bytes_per_second;
  options.latency = latency;
  options.hold_synchronized_output = true;
  return options;
}

// Whether the run ended, with exit code 0.
inline bool RunWithKeysTypedAhead(PtyTerminal& term) {
  bool finished = term.WaitForText("smash enter", 60s);
  term.PressKey(VTERM_KEY_ENTER);
  finished = finished && term.WaitForText("applying for", 60s);
  term.PressKey(VTERM_KEY_ENTER);
  finished = finished && term.WaitForText("alias", 60s);
  for (int answer = 0; answer < 12; ++answer) term.TypeText("kv\r");
  return finished && term.WaitForExitCode(120s) == 0;
}

}  // namespace korvane::e2e
