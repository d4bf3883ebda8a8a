// What the window device costs, beside the terminal device: the program's
// CPU per second while it waits for a key (the intro: nothing moves; the
// form: the cursor blinks), during a fade, and over a whole run typed
// through the X server. The X server's own CPU for showing the window is
// reported apart. No audio device in either, so the figures are the
// devices' own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness/pty_terminal.h"
#include "harness/sample_answers.h"
#include "harness/window_run.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;
const std::string kNoAudio = "SDL_AUDIODRIVER=none-on-this-machine";

// CPU seconds of a process so far, all its threads, to the nanosecond (the
// scheduler's own account: /proc's tick counts are too coarse for these).
double CpuSecondsOf(pid_t pid) {
  double seconds = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    double on_cpu_ns = 0;
    if (in >> on_cpu_ns) seconds += on_cpu_ns / 1e9;
  }
  return seconds;
}

// User + system CPU seconds of a whole process so far, threads that ended
// included, in clock ticks.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), {});
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(name_end + 2));
  std::string skipped;
  for (int field = 3; field <= 13; ++field) fields >> skipped;
  long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU per second of each process over `duration` from now.
struct Rates {
  double program = 0;
  double server = 0;
};
Rates CpuPerSecond(pid_t program, pid_t server, std::chrono::milliseconds duration) {
  const double program_before = CpuSecondsOf(program);
  const double server_before = server > 0 ? CpuSecondsOf(server) : 0;
  const auto start = Clock::now();
  std::this_thread::sleep_for(duration);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return Rates{(CpuSecondsOf(program) - program_before) / seconds,
               server > 0 ? (CpuSecondsOf(server) - server_before) / seconds : 0};
}

constexpr auto kFadeOut = 3750ms;
constexpr auto kIdle = 5000ms;
constexpr auto kScreenChange = 8500ms;  // two fades and the drawing, with room

void Report(benchmark::State& state, const char* name, Rates rates, bool window) {
  state.counters[std::string(name) + "_cpu_per_s"] = rates.program;
  if (window) state.counters[std::string(name) + "_xserver_cpu_per_s"] = rates.server;
}

void BM_WindowDevice(benchmark::State& state) {
  for (auto _ : state) {
    VirtualDisplay display;
    WindowRun run(display, {.env = {kNoAudio}});
    const auto started = Clock::now();
    if (!run.WaitForWindow(10s)) {
      state.SkipWithError("no window");
      return;
    }
    std::this_thread::sleep_for(kScreenChange);  // the intro fades in
    Report(state, "idle", CpuPerSecond(run.Pid(), display.ServerPid(), kIdle), true);
    run.Key("Return");
    Report(state, "fade", CpuPerSecond(run.Pid(), display.ServerPid(), kFadeOut), true);
    std::this_thread::sleep_for(kScreenChange);
    run.Key("Return");
    std::this_thread::sleep_for(kScreenChange);
    Report(state, "blinking_cursor", CpuPerSecond(run.Pid(), display.ServerPid(), kIdle), true);
    for (std::string_view answer : kSampleAnswers) {
      run.Type(std::string(answer));
      run.Key("Return");
    }
    std::this_thread::sleep_for(kScreenChange + 6s);
    state.counters["whole_run_cpu_s"] = ProcessCpuSeconds(run.Pid());
    state.counters["whole_run_xserver_cpu_s"] = ProcessCpuSeconds(display.ServerPid());
    state.counters["whole_run_s"] = std::chrono::duration<double>(Clock::now() - started).count();
    run.Key("space");
    if (run.WaitForExit(5s) != 0) state.SkipWithError("the run did not end with exit code 0");
  }
  state.SetLabel("window on Xvfb, scale 2");
}
BENCHMARK(BM_WindowDevice)->Iterations(1)->Unit(benchmark::kSecond);

void BM_TerminalDevice(benchmark::State& state) {
  for (auto _ : state) {
    PtyTerminal term({.env = {"COLORTERM=truecolor", kNoAudio}});
    const auto started = Clock::now();
    if (!term.WaitForText("smash enter", 20s)) {
      state.SkipWithError("no intro");
      return;
    }
    std::this_thread::sleep_for(kScreenChange);
    Report(state, "idle", CpuPerSecond(term.Pid(), 0, kIdle), false);
    term.PressKey(VTERM_KEY_ENTER);
    Report(state, "fade", CpuPerSecond(term.Pid(), 0, kFadeOut), false);
    std::this_thread::sleep_for(kScreenChange);
    term.PressKey(VTERM_KEY_ENTER);
    std::this_thread::sleep_for(kScreenChange);
    Report(state, "blinking_cursor", CpuPerSecond(term.Pid(), 0, kIdle), false);
    for (std::string_view answer : kSampleAnswers) {
      term.TypeText(answer);
      term.PressKey(VTERM_KEY_ENTER);
    }
    // The terminal leaves at the end: its whole run is read from the exit.
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    if (term.WaitForExitCode(60s) != 0) {
      state.SkipWithError("the run did not end with exit code 0");
      return;
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const rusage& u) {
      return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    state.counters["whole_run_cpu_s"] = seconds(after) - seconds(before);
    state.counters["whole_run_s"] = std::chrono::duration<double>(Clock::now() - started).count();
  }
  state.SetLabel("terminal in a pty, 24-bit colour");
}
BENCHMARK(BM_TerminalDevice)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane::e2e

BENCHMARK_MAIN();
