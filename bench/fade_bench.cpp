// The wall time of a whole fade in the real program, and the bytes it sends
// the terminal per fade frame, in each colour mode. The fade is the intro's
// fade-out: from Enter until the title screen is drawn.
#include <benchmark/benchmark.h>

#include <chrono>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct ColourMode {
  const char* term;
  const char* colorterm;
};

constexpr ColourMode kModes[] = {
    {"xterm-256color", "COLORTERM=truecolor"},
    {"xterm-256color", "COLORTERM"},
    {"xterm", "COLORTERM"},
};

void BM_IntroFadeOut(benchmark::State& state) {
  const ColourMode& mode = kModes[state.range(0)];
  double total_ms = 0;
  double total_bytes = 0;
  for (auto _ : state) {
    RunOptions options;
    options.term = mode.term;
    options.env = {mode.colorterm};
    PtyTerminal term(options);
    if (!term.WaitForText("smash enter", 20s)) {
      state.SkipWithError("the intro did not appear");
      return;
    }
    PtyTerminal::Sleep(4500ms);  // the intro's fade-in is over
    const std::size_t bytes_before = term.Output().size();
    const auto start = Clock::now();
    term.PressKey(VTERM_KEY_ENTER);
    if (!term.WaitForText("korvane appgen", 20s)) {
      state.SkipWithError("the title did not appear");
      return;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    total_ms += ms;
    total_bytes += static_cast<double>(term.Output().size() - bytes_before);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["fade_ms"] = total_ms / runs;
  state.counters["over_3750ms"] = total_ms / runs - 3750.0;
  // 75 fade frames; the title's first frame is counted in as well.
  state.counters["bytes_per_frame"] = total_bytes / runs / 75.0;
  state.SetLabel(std::string(mode.term) + " " + mode.colorterm);
}
BENCHMARK(BM_IntroFadeOut)
    ->DenseRange(0, 2)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane::e2e

BENCHMARK_MAIN();
