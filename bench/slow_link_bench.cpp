// A whole run through a slow link: the real program in a pseudo-terminal
// whose reader takes 1 MB, 200 KB, 50 KB or 20 KB a second, against one that
// takes everything at once, and links that also see everything 50, 100 or
// 200 ms late (a long round trip: the answers to the status requests come
// back that much later). For each: the wall time of every fade as the
// terminal sees it, the bytes sent, the frames that reached the terminal
// (each frame of a fade is held in synchronized output) and how many fewer
// than the fast terminal got, and whether the final screen is exactly the
// one the fast terminal ends on.
//
// The terminal holds each frame of synchronized output until all of it has
// come, as the terminals the program asks for it do, so a frame shows at
// its end. (A terminal that draws the bytes as they come showed the first
// glyphs of a fade-in as its first frame started to arrive, but the
// brightest colour dimmed only once the fade-out's first frame had all
// arrived: at 20 KB/s, where a frame takes 0.17 s to cross, that made every
// fade-in look 0.17 s longer and every fade-out as much shorter.)
//
// A fade is timed between the moments the terminal starts to show it and
// starts to show what follows: a fade-out from the first dimmed colour to
// the first glyph of the next picture, a fade-in from there until the screen
// moves on (the next fade-out, the form's cursor, the file writer's message).
// Keys are typed ahead, so every fade-in is followed at once by something
// the terminal shows.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/pty_terminal.h"
#include "slow_link_run.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// What the sampler reads off the terminal's screen.
struct Sample {
  Clock::time_point at;
  int brightest = 0;       // the highest colour component shown anywhere
  std::size_t glyphs = 0;  // a hash of every cell's character
  CursorState cursor;
};

bool SameCursor(const CursorState& a, const CursorState& b) {
  return a.visible == b.visible && (!a.visible || (a.column == b.column && a.row == b.row));
}

Sample Read(const PtyTerminal& term) {
  Sample sample{Clock::now()};
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = term.CellAt(column, row);
      sample.glyphs = sample.glyphs * 1000003 + cell.codepoint;
      int top = std::max({cell.bg.r, cell.bg.g, cell.bg.b});
      if (cell.codepoint != U' ') top = std::max({top, +cell.fg.r, +cell.fg.g, +cell.fg.b});
      sample.brightest = std::max(sample.brightest, top);
    }
  }
  sample.cursor = term.Cursor();
  return sample;
}

// The fades in a run's samples, in seconds, in the order they were shown.
std::vector<double> Fades(const std::vector<Sample>& samples) {
  enum class State { kRest, kFadingOut, kFadingIn } state = State::kRest;
  std::vector<double> fades;
  Clock::time_point started{}, last_change{};
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const Sample& before = samples[i - 1];
    const Sample& now = samples[i];
    const bool dimmer = now.brightest < before.brightest;
    const bool new_glyphs = now.glyphs != before.glyphs;
    const bool moved = new_glyphs || !SameCursor(now.cursor, before.cursor);
    switch (state) {
      case State::kRest:
        if (dimmer) {
          state = State::kFadingOut;
          started = now.at;
        } else if (new_glyphs && before.brightest == 0) {
          // The first picture, on a screen that was blank: its fade-out showed nothing.
          state = State::kFadingIn;
          started = last_change = now.at;
        }
        break;
      case State::kFadingOut:
        if (new_glyphs) {
          fades.push_back(seconds(now.at - started));
          state = State::kFadingIn;
          started = last_change = now.at;
        }
        break;
      case State::kFadingIn:
        // Over once the colours have stood still for a while (a fade ends
        // with twelve steps that change nothing) and the screen moves on.
        if (now.brightest != before.brightest && !dimmer) {
          last_change = now.at;
        } else if (now.at - last_change > 300ms && (dimmer || moved)) {
          fades.push_back(seconds(now.at - started));
          state = dimmer ? State::kFadingOut : State::kRest;
          started = now.at;
        }
        break;
    }
  }
  return fades;
}

struct Run {
  std::vector<double> fades;
  std::size_t bytes = 0;
  std::vector<ScreenCell> final_screen;
  std::size_t frames = 0;
  double seconds = 0;
  bool finished = false;
};

Run WholeRun(std::size_t bytes_per_second, Milliseconds latency) {
  RunOptions options = SlowLinkTerminal(bytes_per_second, latency);
  // Another build of the program, to set against this one.
  if (const char* binary = std::getenv("KORVANE_BINARY")) options.binary = binary;
  const auto start = Clock::now();
  PtyTerminal term(options);
  std::vector<Sample> samples;
  std::atomic<bool> stop{false};
  std::thread sampler([&] {
    while (!stop) {
      samples.push_back(Read(term));
      std::this_thread::sleep_for(5ms);
    }
  });
  Run run;
  run.finished = RunWithKeysTypedAhead(term);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  sampler.join();
  run.fades = Fades(samples);
  run.bytes = term.Output().size();
  run.frames = Occurrences(term.Output(), "\x1b[?2026h");
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      run.final_screen.push_back(term.CellAt(column, row));
  return run;
}

bool SameScreen(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].codepoint != b[i].codepoint || !(a[i].bg == b[i].bg)) return false;
    if (a[i].codepoint != U' ' && !(a[i].fg == b[i].fg)) return false;
  }
  return true;
}

const Run& FastRun() {
  static const Run run = WholeRun(0, 0ms);
  return run;
}

void BM_SlowLink(benchmark::State& state) {
  const auto rate = static_cast<std::size_t>(state.range(0));
  const Milliseconds latency(state.range(1));
  Run run;
  for (auto _ : state) {
    run = WholeRun(rate, latency);
    state.SetIterationTime(run.seconds);
  }
  const char* names[] = {"intro_in", "intro_out", "title_in",  "title_out",
                         "form_in",  "form_out",  "dropoff_in"};
  for (std::size_t i = 0; i < run.fades.size(); ++i) {
    state.counters[i < 7 ? names[i] : "extra_fade"] = run.fades[i];
  }
  state.counters["fades"] = static_cast<double>(run.fades.size());
  state.counters["bytes"] = static_cast<double>(run.bytes);
  state.counters["frames"] = static_cast<double>(run.frames);
  state.counters["skipped"] =
      static_cast<double>(FastRun().frames) - static_cast<double>(run.frames);
  state.counters["exact"] = run.finished && SameScreen(run.final_screen, FastRun().final_screen);
  std::string label = rate == 0 ? "fast terminal" : std::to_string(rate / 1000) + " KB/s";
  if (latency > 0ms) label += ", " + std::to_string(latency.count()) + " ms late";
  state.SetLabel(label);
}

BENCHMARK(BM_SlowLink)
    ->ArgNames({"bytes_per_second", "latency_ms"})
    ->Args({0, 0})
    ->Args({1'000'000, 0})
    ->Args({200'000, 0})
    ->Args({50'000, 0})
    ->Args({20'000, 0})
    ->ArgsProduct({{0, 1'000'000, 50'000, 20'000}, {50, 100, 200}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace korvane::e2e

BENCHMARK_MAIN();
