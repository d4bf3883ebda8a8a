// What a whole run costs: the real program in a pseudo-terminal, taken from
// the intro through the menu and all twelve answers to the written file.
// Reports the program's CPU seconds (user + sys), its peak memory and the
// bytes it wrote to the terminal, without and with an audio device.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One complete run; false when it did not end with exit code 0.
bool ScriptedRun(PtyTerminal& term) {
  if (!term.WaitForText("smash enter", 20s)) return false;
  PtyTerminal::Sleep(4000ms);
  term.PressKey(VTERM_KEY_ENTER);
  if (!term.WaitForText("applying for", 20s)) return false;
  PtyTerminal::Sleep(4000ms);
  term.PressKey(VTERM_KEY_DOWN);
  PtyTerminal::Sleep(300ms);
  term.PressKey(VTERM_KEY_ENTER);
  if (!term.WaitForText("artist application", 20s)) return false;
  PtyTerminal::Sleep(4000ms);
  const char* answers[] = {"zyrax",
                           "Ada Example",
                           "PabloDraw",
                           "none",
                           "4 years",
                           "ZA",
                           "zyrax@example.org",
                           "I draw every night.",
                           "Blocks and shades,",
                           "fonts too.",
                           "Ask anyone.",
                           "Thanks!"};
  for (const char* answer : answers) {
    term.TypeText(answer);
    PtyTerminal::Sleep(150ms);
    term.PressKey(VTERM_KEY_ENTER);
    PtyTerminal::Sleep(150ms);
  }
  return term.WaitForExitCode(60s) == 0;
}

void BM_WholeRun(benchmark::State& state) {
  const bool with_audio = state.range(0) != 0;
  const std::string audio_file = "/tmp/korvane-bench-audio.raw";
  for (auto _ : state) {
    RunOptions options;
    options.env = {"COLORTERM=truecolor"};
    if (with_audio) {
      options.env.push_back("SDL_AUDIODRIVER=disk");
      options.env.push_back("SDL_DISKAUDIOFILE=" + audio_file);
    } else {
      options.env.push_back("SDL_AUDIODRIVER=none-on-this-machine");
    }
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto start = Clock::now();
    PtyTerminal term(options);
    if (!ScriptedRun(term)) {
      state.SkipWithError(("the run did not complete:\n" + term.ScreenText()).c_str());
      return;
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["cpu_s"] = CpuSeconds(after) - CpuSeconds(before);
    state.counters["peak_MB"] = static_cast<double>(after.ru_maxrss) / 1024.0;
    state.counters["tty_MB"] = static_cast<double>(term.Output().size()) / 1e6;
  }
  std::remove(audio_file.c_str());
  state.SetLabel(with_audio ? "disk audio" : "no audio device");
}
BENCHMARK(BM_WholeRun)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane::e2e

BENCHMARK_MAIN();
