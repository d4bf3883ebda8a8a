// Many applicants on one machine: N whole runs of the real program at once,
// as one process a connection serves them (audio off, each in a
// pseudo-terminal and a directory of its own, every key typed ahead). Reports,
// over all runs, the length of every fade as the terminal received it, the
// worst gap between two steps of a fade (and how many passed 70 ms), CPU
// seconds per run (the programs', and the benchmark's own for its terminal
// emulators), memory per run (peak RSS, proportional share, private pages),
// and the machine's cores and load beside them.
//
// As root, in a few minutes (1,000 runs take about 40 s each time):
//
//   ulimit -Hn 65536; ulimit -u unlimited   # it raises its soft limit itself
//   echo 8192 > /proc/sys/kernel/pty/max   # if it holds fewer than 1,000 free
//   build/bench/scale_bench                          # every N
//   build/bench/scale_bench --benchmark_filter='runs:1000/'
//   build/bench/scale_bench --program=/path/to/other/korvane-appgen
//
// start_over_ms spreads the starts evenly over that long, as connections
// arrive; 0 starts every run at once, so that every run's costly frames
// (the first of each picture) fall on the same steps.
//
// The fades are read off the bytes as they arrived: each frame of a fade is
// a synchronized-output frame, and its brightness is the brightest colour
// its SGRs set (the runs are in 24-bit colour). Frames growing dimmer are a
// fade-out, brighter a fade-in; a fade lasts from its first frame to the
// first frame of the next (the last, to the first output after its colours
// have stood still for 300 ms: the file writer's message). The steps
// at a fade's end that change nothing send nothing, so gaps are measured
// between frames that change the colours.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_terminal.h"
#include "program_option.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct Frame {
  Clock::time_point at;
  int brightest = -1;  // -1: sets no colour
};

// The frames of a run's output, each at the time its end arrived.
std::vector<Frame> FramesOf(
    const std::string& out,
    const std::vector<std::pair<Clock::time_point, std::size_t>>& arrivals) {
  static constexpr std::string_view kBegin = "\x1b[?2026h", kEnd = "\x1b[?2026l";
  std::vector<Frame> frames;
  std::size_t arrival = 0;
  int brightest = -1;
  bool inside = false;
  for (std::size_t i = 0; i < out.size();) {
    if (out.compare(i, kBegin.size(), kBegin) == 0) {
      inside = true;
      brightest = -1;
      i += kBegin.size();
      continue;
    }
    if (out.compare(i, kEnd.size(), kEnd) == 0) {
      i += kEnd.size();
      while (arrival + 1 < arrivals.size() && arrivals[arrival].second < i) ++arrival;
      if (inside) frames.push_back(Frame{arrivals[arrival].first, brightest});
      inside = false;
      continue;
    }
    if (out.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = i + 2;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
      if (end < out.size() && out[end] == 'm') {
        // 38;2;r;g;b and 48;2;r;g;b, among other parameters.
        std::vector<int> params;
        int value = 0;
        for (std::size_t k = i + 2; k <= end; ++k) {
          if (k == end || out[k] == ';') {
            params.push_back(value);
            value = 0;
          } else {
            value = value * 10 + (out[k] - '0');
          }
        }
        for (std::size_t k = 0; k + 4 < params.size(); ++k) {
          if ((params[k] == 38 || params[k] == 48) && params[k + 1] == 2) {
            brightest = std::max({brightest, params[k + 2], params[k + 3], params[k + 4]});
            k += 4;
          }
        }
      }
      i = end + 1;
      continue;
    }
    ++i;
  }
  return frames;
}

struct Fades {
  std::vector<double> seconds;
  double worst_gap = 0;
  int worst_gap_fade = 0;  // which of the run's fades (1: the first) it is in
  int gaps_over_70ms = 0;
};

// The frames that change the colours: each sets some, and its brightest
// differs from the one before. A frame that goes against the frames on both
// sides of it and is turned back at once (the echo of a typed key, arriving
// with the next fade's first frame) is left out: a fade's frames all move
// one way, and between one fade and the next the colours stand still for
// at least 12 steps.
std::vector<Frame> StepsOf(const std::vector<Frame>& frames) {
  std::vector<Frame> steps;
  for (const Frame& frame : frames) {
    if (frame.brightest < 0) continue;
    if (!steps.empty() && steps.back().brightest == frame.brightest) continue;
    steps.push_back(frame);
  }
  const auto sign = [](int d) { return d > 0 ? 1 : d < 0 ? -1 : 0; };
  std::vector<Frame> kept;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (!kept.empty() && i + 1 < steps.size()) {
      const int in = sign(steps[i].brightest - kept.back().brightest);
      const int out = sign(steps[i + 1].brightest - steps[i].brightest);
      const bool at_once = steps[i + 1].at - steps[i].at < 300ms;
      if (in != 0 && out == -in && at_once) continue;
    }
    if (!kept.empty() && kept.back().brightest == steps[i].brightest) continue;
    kept.push_back(steps[i]);
  }
  return kept;
}

// `arrivals`: for the last fade, which ends with the first output that
// comes after its colours have stood still for 300 ms (the file writer's
// message).
Fades FadesOf(const std::vector<Frame>& frames,
              const std::vector<std::pair<Clock::time_point, std::size_t>>& arrivals) {
  Fades fades;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  int direction = 0;  // -1 dimmer, +1 brighter
  Clock::time_point started{}, last_change{};
  int last = -1;
  for (const Frame& frame : StepsOf(frames)) {
    const int now = frame.brightest > last ? 1 : -1;
    if (last >= 0) {
      if (now != direction) {
        if (direction != 0) fades.seconds.push_back(seconds(frame.at - started));
        direction = now;
        started = frame.at;
      } else {
        const double gap = seconds(frame.at - last_change);
        if (gap > 0.070) ++fades.gaps_over_70ms;
        if (gap > fades.worst_gap) {
          fades.worst_gap = gap;
          fades.worst_gap_fade = static_cast<int>(fades.seconds.size()) + 1;
        }
      }
      last_change = frame.at;
    }
    last = frame.brightest;
  }
  if (direction != 0) {
    Clock::time_point end = arrivals.empty() ? last_change : arrivals.back().first;
    for (const auto& [at, size] : arrivals) {
      if (at - last_change > 300ms) {
        end = at;
        break;
      }
    }
    fades.seconds.push_back(seconds(end - started));
  }
  return fades;
}

// What a run used of the machine's memory at its largest: its
// proportional share of every page it maps (the shared libraries' pages
// divided among the runs that map them) and the pages it alone holds.
struct Memory {
  long pss_kb = 0;
  long private_kb = 0;
  long peak_rss_kb = 0;  // the kernel's high-water mark of its resident pages
};

Memory MemoryOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory memory;
  for (std::string line; std::getline(in, line);) {
    const auto kb = [&line] { return std::atol(line.c_str() + line.find(':') + 1); };
    if (line.starts_with("Pss:")) memory.pss_kb = kb();
    if (line.starts_with("Private_Clean:") || line.starts_with("Private_Dirty:")) {
      memory.private_kb += kb();
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) memory.peak_rss_kb = std::atol(line.c_str() + 6);
  }
  return memory;
}

struct Run {
  bool finished = false;
  Fades fades;
  Clock::time_point started{}, ended{};
  Memory memory;
};

// One run: every key typed ahead as soon as the program has switched the
// terminal over and sent its queries (the device-attributes query comes
// last), then nothing but waiting. Watching the screen for each prompt
// would cost the benchmark far more than the runs themselves.
Run OneRun(const std::string& program) {
  RunOptions options;
  options.binary = program;
  options.env = {"COLORTERM=truecolor", "SDL_AUDIODRIVER=none-on-this-machine"};
  Run run;
  run.started = Clock::now();
  PtyTerminal term(options);
  const auto give_up = Clock::now() + 300s;
  while (term.Output().find("\x1b[c") == std::string::npos && Clock::now() < give_up) {
    PtyTerminal::Sleep(20ms);
  }
  term.PressKey(VTERM_KEY_ENTER);  // past the intro
  term.PressKey(VTERM_KEY_ENTER);  // the first position
  for (int answer = 0; answer < 12; ++answer) term.TypeText("kv\r");
  // Looked at once a second: enough to find the largest memory, little
  // enough to leave the processors to the runs.
  while (term.Running() && Clock::now() < give_up) {
    const Memory now = MemoryOf(term.Pid());
    run.memory.pss_kb = std::max(run.memory.pss_kb, now.pss_kb);
    run.memory.private_kb = std::max(run.memory.private_kb, now.private_kb);
    run.memory.peak_rss_kb = std::max(run.memory.peak_rss_kb, now.peak_rss_kb);
    PtyTerminal::Sleep(1000ms);
  }
  run.finished = term.WaitForExitCode(5s) == 0 &&
                 std::filesystem::exists(term.WorkingDirectory() + "/kv-kvapp.app");
  run.ended = Clock::now();
  const auto arrivals = term.Arrivals();
  run.fades = FadesOf(FramesOf(term.Output(), arrivals), arrivals);
  return run;
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// The most runs alive at one moment.
std::size_t MostAtOnce(const std::vector<Run>& runs) {
  std::vector<std::pair<Clock::time_point, int>> events;
  for (const Run& run : runs) {
    events.emplace_back(run.started, 1);
    events.emplace_back(run.ended, -1);
  }
  std::sort(events.begin(), events.end());
  int alive = 0, most = 0;
  for (const auto& [at, change] : events) most = std::max(most, alive += change);
  return static_cast<std::size_t>(most);
}

std::string g_program;

// range(0): the runs; range(1): the milliseconds over which their starts
// are spread evenly (0: all at once).
void BM_ConcurrentRuns(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto spread = std::chrono::milliseconds(state.range(1));
  std::vector<Run> runs(count);
  double load_before = 0;
  rusage before{}, after{}, self_before{}, self_after{};
  for (auto _ : state) {
    load_before = LoadAverage();
    getrusage(RUSAGE_CHILDREN, &before);
    getrusage(RUSAGE_SELF, &self_before);
    const auto first_start = Clock::now();
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::this_thread::sleep_until(first_start + spread * i / count);
      threads.emplace_back([&runs, i] { runs[i] = OneRun(g_program); });
    }
    for (std::thread& thread : threads) thread.join();
    getrusage(RUSAGE_CHILDREN, &after);
    getrusage(RUSAGE_SELF, &self_after);
  }
  std::size_t finished = 0;
  std::vector<double> all;
  double worst_gap = 0;
  int worst_gap_fade = 0, gaps_over_70ms = 0;
  long pss_kb = 0, private_kb = 0, peak_rss_kb = 0;
  for (const Run& run : runs) {
    finished += run.finished ? 1 : 0;
    all.insert(all.end(), run.fades.seconds.begin(), run.fades.seconds.end());
    if (run.fades.worst_gap > worst_gap) {
      worst_gap = run.fades.worst_gap;
      worst_gap_fade = run.fades.worst_gap_fade;
    }
    gaps_over_70ms += run.fades.gaps_over_70ms;
    pss_kb += run.memory.pss_kb;
    private_kb += run.memory.private_kb;
    peak_rss_kb = std::max(peak_rss_kb, run.memory.peak_rss_kb);
  }
  std::sort(all.begin(), all.end());
  const auto at = [&](double q) {
    return all.empty() ? 0.0
                       : all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))];
  };
  const auto per_run = [count](double total) { return total / static_cast<double>(count); };
  state.counters["finished"] = static_cast<double>(finished);
  state.counters["most_at_once"] = static_cast<double>(MostAtOnce(runs));
  state.counters["fades"] = static_cast<double>(all.size());
  state.counters["fade_min_s"] = at(0);
  state.counters["fade_median_s"] = at(0.5);
  state.counters["fade_max_s"] = at(1);
  state.counters["worst_step_gap_ms"] = worst_gap * 1000;
  state.counters["worst_gap_in_fade"] = worst_gap_fade;
  state.counters["gaps_over_70ms"] = gaps_over_70ms;
  state.counters["cpu_s_per_run"] = per_run(CpuSeconds(after) - CpuSeconds(before));
  // The benchmark's own share: the terminal emulators and the typing.
  state.counters["harness_cpu_s_per_run"] =
      per_run(CpuSeconds(self_after) - CpuSeconds(self_before));
  // The largest of the runs' peaks, shared pages and all.
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb) / 1024.0;
  state.counters["pss_MB_per_run"] = per_run(static_cast<double>(pss_kb) / 1024.0);
  state.counters["private_MB_per_run"] = per_run(static_cast<double>(private_kb) / 1024.0);
  state.counters["cores"] = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
  state.counters["load_before"] = load_before;
  state.counters["load_after"] = LoadAverage();
}

// A fade's 75 steps of 50 ms should hold at every N.
BENCHMARK(BM_ConcurrentRuns)
    ->ArgNames({"runs", "start_over_ms"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({1000, 10000})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane::e2e

int main(int argc, char** argv) {
  // Five descriptors a run (the pty's two ends, stderr, the reader's wake
  // pipe): the soft limit goes up to the hard one.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  return korvane::e2e::RunProgramBenchmarks(argc, argv, korvane::e2e::g_program);
}
