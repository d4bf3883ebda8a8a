// Many applicants on one machine: N whole runs of the real program at once,
// as one process a connection serves them (audio off, each in a
// pseudo-terminal and a directory of its own, keys typed ahead as soon as
// each screen asks). Reports, over all runs, the length of every fade as the
// terminal received it, the worst gap between two steps of a fade, and CPU
// seconds and peak memory per run; the machine's cores and load beside them.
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
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_terminal.h"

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
};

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
  for (const Frame& frame : frames) {
    if (frame.brightest < 0) continue;
    const int now = frame.brightest > last ? 1 : frame.brightest < last ? -1 : 0;
    if (last >= 0 && now != 0) {
      if (now != direction) {
        if (direction != 0) fades.seconds.push_back(seconds(frame.at - started));
        direction = now;
        started = frame.at;
      } else {
        fades.worst_gap = std::max(fades.worst_gap, seconds(frame.at - last_change));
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

struct Run {
  bool finished = false;
  Fades fades;
};

Run OneRun() {
  RunOptions options;
  options.env = {"COLORTERM=truecolor", "SDL_AUDIODRIVER=none-on-this-machine"};
  PtyTerminal term(options);
  Run run;
  run.finished = term.WaitForText("smash enter", 300s);
  term.PressKey(VTERM_KEY_ENTER);
  run.finished = run.finished && term.WaitForText("applying for", 300s);
  term.PressKey(VTERM_KEY_ENTER);
  run.finished = run.finished && term.WaitForText("alias", 300s);
  for (int answer = 0; answer < 12; ++answer) term.TypeText("kv\r");
  run.finished = run.finished && term.WaitForExitCode(300s) == 0;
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

void BM_ConcurrentRuns(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Run> runs(count);
  double load_before = 0;
  rusage before{}, after{};
  for (auto _ : state) {
    load_before = LoadAverage();
    getrusage(RUSAGE_CHILDREN, &before);
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      threads.emplace_back([&runs, i] { runs[i] = OneRun(); });
    for (std::thread& thread : threads) thread.join();
    getrusage(RUSAGE_CHILDREN, &after);
  }
  std::size_t finished = 0;
  std::vector<double> all;
  double worst_gap = 0;
  for (const Run& run : runs) {
    finished += run.finished ? 1 : 0;
    all.insert(all.end(), run.fades.seconds.begin(), run.fades.seconds.end());
    worst_gap = std::max(worst_gap, run.fades.worst_gap);
  }
  std::sort(all.begin(), all.end());
  const auto at = [&](double q) {
    return all.empty() ? 0.0
                       : all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))];
  };
  state.counters["finished"] = static_cast<double>(finished);
  state.counters["fades"] = static_cast<double>(all.size());
  state.counters["fade_min_s"] = at(0);
  state.counters["fade_median_s"] = at(0.5);
  state.counters["fade_max_s"] = at(1);
  state.counters["worst_step_gap_ms"] = worst_gap * 1000;
  state.counters["cpu_s_per_run"] =
      (CpuSeconds(after) - CpuSeconds(before)) / static_cast<double>(count);
  // The largest of the runs' peaks.
  state.counters["peak_MB_per_run"] = static_cast<double>(after.ru_maxrss) / 1024.0;
  state.counters["cores"] = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
  state.counters["load_before"] = load_before;
  state.counters["load_after"] = LoadAverage();
}

// A fade's 75 steps of 50 ms should hold at every N.
BENCHMARK(BM_ConcurrentRuns)
    ->ArgName("runs")
    ->Arg(1)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane::e2e

BENCHMARK_MAIN();
