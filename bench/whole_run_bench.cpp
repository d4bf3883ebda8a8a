// What a whole run costs: the real program in a pseudo-terminal, taken from
// the intro through the menu and all twelve answers to the written file.
// Reports the program's CPU seconds (user + sys), its peak memory and the
// bytes it wrote to the terminal, without and with an audio device, and how
// its CPU time splits between the program's own thread and the audio thread.
//
//   build/bench/whole_run_bench --benchmark_filter=BM_WholeRun/0
//   build/bench/whole_run_bench --program=/path/to/other/korvane-appgen
//
// --program runs another build of the program through the same script, so
// two builds can be set side by side.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "harness/pty_terminal.h"
#include "harness/sample_answers.h"
#include "program_option.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string g_program;

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the CPU time of each of a process's threads from /proc every 100 ms
// while it lives, keeping each thread's last reading: the audio thread ends
// before the process does. Up to 100 ms of each thread's end go unseen.
class ThreadCpuSampler {
 public:
  explicit ThreadCpuSampler(pid_t pid)
      : pid_(pid), worker_([this] {
          while (!stop_ && Sample()) std::this_thread::sleep_for(100ms);
        }) {}
  ~ThreadCpuSampler() { Finish(); }
  ThreadCpuSampler(const ThreadCpuSampler&) = delete;
  ThreadCpuSampler& operator=(const ThreadCpuSampler&) = delete;

  void Finish() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }
  // CPU seconds of the main thread, and of SDL's audio threads (none: 0).
  double MainSeconds() const { return Seconds(false); }
  double AudioSeconds() const { return Seconds(true); }

 private:
  struct Reading {
    bool audio = false;
    long ticks = 0;  // user + system
  };

  double Seconds(bool audio) const {
    long ticks = 0;
    for (const auto& [tid, reading] : threads_) {
      if (audio ? reading.audio : tid == pid_) ticks += reading.ticks;
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // False once the process is gone.
  bool Sample() {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code error;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream in(task.path() / "stat");
      const std::string stat((std::istreambuf_iterator<char>(in)), {});
      const auto name_start = stat.find('(');
      const auto name_end = stat.rfind(')');
      if (name_start == std::string::npos || name_end == std::string::npos) continue;
      const std::string name = stat.substr(name_start + 1, name_end - name_start - 1);
      std::istringstream fields(stat.substr(name_end + 2));
      std::string skipped;
      long utime = 0, stime = 0;
      // utime and stime are fields 14 and 15; the name was field 2.
      for (int field = 3; field <= 13; ++field) fields >> skipped;
      if (!(fields >> utime >> stime)) continue;
      any = true;
      threads_[std::stol(task.path().filename().string())] =
          Reading{name.starts_with("SDLAudio"), utime + stime};
    }
    return any;
  }

  pid_t pid_;
  std::atomic<bool> stop_ = false;
  std::map<long, Reading> threads_;
  std::thread worker_;
};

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

  for (std::string_view answer : kSampleAnswers) {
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
    options.binary = g_program;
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
    ThreadCpuSampler threads(term.Pid());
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
    threads.Finish();
    state.counters["main_thread_cpu_s"] = threads.MainSeconds();
    state.counters["audio_thread_cpu_s"] = threads.AudioSeconds();
  }
  std::remove(audio_file.c_str());
  state.SetLabel(with_audio ? "disk audio" : "no audio device");
}
BENCHMARK(BM_WholeRun)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane::e2e

int main(int argc, char** argv) {
  return korvane::e2e::RunProgramBenchmarks(argc, argv, korvane::e2e::g_program);
}
