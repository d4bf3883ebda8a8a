// Prints each frame of a whole run (each held in synchronized output) as the
// terminal got it over a link of RATE bytes a second (0: as fast as they
// come), with keys typed ahead as slow_link_bench types them: when its first
// and its last byte arrived, in seconds from the first frame, and its size.
// A fade's frames that arrive later after their step than the ones around
// them show here.
// Usage: frame_trace [RATE]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/pty_terminal.h"
#include "slow_link_run.h"

namespace korvane::e2e {
namespace {

int Trace(std::size_t bytes_per_second) {
  PtyTerminal term(SlowLinkTerminal(bytes_per_second, 0ms));
  if (!RunWithKeysTypedAhead(term)) {
    std::fprintf(stderr, "frame_trace: the run did not finish\n%s", term.ScreenText().c_str());
    return 1;
  }
  const std::string out = term.Output();
  const auto arrivals = term.Arrivals();
  // When the output up to `end` had all arrived, in seconds from `start`.
  const auto arrived = [&](std::size_t end, std::chrono::steady_clock::time_point start) {
    auto it = arrivals.begin();
    while (it != arrivals.end() && it->second < end) ++it;
    return it == arrivals.end() ? -1.0 : std::chrono::duration<double>(it->first - start).count();
  };
  static constexpr std::string_view kBegin = "\x1b[?2026h";
  static constexpr std::string_view kEnd = "\x1b[?2026l";
  std::size_t begin = out.find(kBegin);
  if (begin == std::string::npos) return 0;
  auto first = arrivals.begin();
  while (first != arrivals.end() && first->second <= begin) ++first;
  const auto start = first == arrivals.end() ? arrivals.back().first : first->first;
  std::printf("frame   first    last   bytes\n");
  for (std::size_t frame = 0; begin != std::string::npos; ++frame) {
    std::size_t end = out.find(kEnd, begin);
    if (end == std::string::npos) break;
    end += kEnd.size();
    std::printf("%5zu %7.3f %7.3f %7zu\n", frame, arrived(begin + 1, start), arrived(end, start),
                end - begin);
    begin = out.find(kBegin, end);
  }
  return 0;
}

}  // namespace
}  // namespace korvane::e2e

int main(int argc, char** argv) {
  return korvane::e2e::Trace(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0);
}
