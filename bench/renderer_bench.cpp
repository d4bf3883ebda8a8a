// What the renderer writes per frame in each colour depth, and what it costs
// in CPU, against a lower bound no output can go below: a whole screen drawn
// afresh, and the frames of a palette fade (75 steps out, 75 in). The fades
// also report where their bytes go: moves, SGRs, the synchronized-output
// wrapper, Linux console palette slots and glyphs (REP included), per frame.
// Each runs for a terminal that repeats a character on REP and one that does
// not.
//
// The lower bound of a frame is the sum of three minimums, each one that any
// output bringing the terminal from the frame before to this one must pay:
// - glyphs: every changed cell must be written. Cells in a row of one glyph
//   in one colour pair (a "same run", reading on across the end of a row,
//   where a terminal may wrap) that hold m changed cells cost at least the
//   glyph once and, for the other m - 1, their glyphs or a REP, which is at
//   least 3 bytes (CSI and 'b'); a run of blanks may instead be erased, at
//   least 3 bytes too. So min(m * g, g + min((m - 1) * g, 3)) for glyphs, and
//   min(m * g, 3) for blanks; without REP, m * g and min(m * g, 3).
// - colours: every colour a changed cell needs (background; foreground where
//   the cell shows one) must be set in an SGR unless it is in force when the
//   frame starts, which at best is one foreground and one background: the
//   longest needed of each (none after the terminal was cleared). Each needed colour costs its
//   parameter bytes; k SGRs cost 3 bytes each (CSI and 'm') and there are at least as many as the
//   larger of the foregrounds and the backgrounds to set; parameters in one SGR are parted by ';'.
// - reaching runs: the changed cells fall into separate runs, in reading
//   order across the ends of rows. After the first (where the cursor may
//   stand already) each is reached only by a move (at least one byte: CR,
//   LF, BS or HT) or by rewriting cells before it (at least one byte a
//   cell): one byte a run.
//   Terminals' default colours are not known, so no reset sets a needed one.
// - the Linux console: each palette slot whose colour changes costs its
//   sequence, 10 bytes.
// Synchronized output and the cursor are left free. A full block (and a
// half block of one colour) is a blank on its colour where that colour shows
// as a background, as the renderer draws it.
//
// Drawing those blocks as blanks (so that no font shows a seam between
// rows) changed the bytes of a fade frame, with REP / without, on the art of
// the time (both screens have been painted anew since), from: intro
// 1910 / 2345 to 1817 / 2082 in 24-bit colour, 536 / 645 to 511 / 592 in
// 256, 110 / 136 to 100 / 119 in 16; title 1982 / 2167 to 2337 / 2512,
// 719 / 770 to 839 / 887, 79 / 85 to 89 / 95 (its blocks stand beside
// glyphs of their colour on another background: each is now an SGR of its
// own); the Linux console's fades change only its palette either way.
//
// CPU beside the renderer before the draw-order search (commit 9e773fb),
// measured the same way: bench/renderer_side_by_side.sh replays this
// benchmark's fade frames (record_fades, replay_fades) through this tree's
// renderer and through that tree's, built from the same driver, in turn.
// That renderer has no REP: its one figure stands beside both of ours.
// Timings on a shared machine swing by half between runs; the instructions
// a frame (callgrind, Renderer::Render and all it calls, over the 151
// frames of a picture's life) do not. Per fade frame, ours / that one's,
// instructions in thousands (rep 0 and rep 1 against its one), and one
// run's medians of 9 in turn, in microseconds:
//               instructions                  CPU (us), rep 0 | rep 1
//   24-bit intro  309 / 353 against 300 (1.03 / 1.18)  31.7 | 36.0 against 30.0
//          title  285 / 317 against 233 (1.22 / 1.36)  29.1 | 24.5 against 22.8
//          dense  550 / 574 against 418 (1.32 / 1.37)  63.3 | 60.0 against 43.1
//   256    intro  168 / 188 against 128 (1.31 / 1.47)  19.6 | 22.0 against 12.7
//          title  141 / 152 against 115 (1.22 / 1.32)   9.2 | 14.7 against 7.4 (11 in turn)
//          dense  224 / 232 against 148 (1.51 / 1.57)  25.4 | 27.2 against 16.1
//   16     intro   58 /  72 against  76 (0.76 / 0.94)   7.4 |  8.7 against 6.8
//          title   35 /  38 against  71 (0.49 / 0.53)   3.7 |  3.9 against 4.7
//          dense   85 /  92 against  88 (0.96 / 1.04)   9.6 | 11.3 against 8.2
//   console intro  12 against 64 (0.18), title 59 against 63 (0.94), dense
//                  15 against 71 (0.21);  1.1, 7.3, 1.0 against 5.0, 4.7, 5.5
// Bytes a fade frame, rep 0 / rep 1, are no more than before: 2984 / 2634,
// 2604 / 2382, 6955 in 24-bit (the same); 1038.9 / 924.4 (from 1039.1 /
// 924.6), 901 / 845, 1678.5 (from 1678.8) in 256; 154 / 132, 95.6 / 88.5
// (from 97.3 / 90.2), 290.8 (from 295.1) in 16; 101 on the console. The
// renderer before the search wrote 6390, 4432, 10035; 1340, 1151, 2138;
// 180, 98, 303; 114.
#include <benchmark/benchmark.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/vga.h"
#include "fade_pictures.h"
#include "terminal/renderer.h"

namespace korvane {
namespace {

using bench::kScreenNames;
using bench::Screen;
using bench::ScreenNamed;

// The colour value a cell shows in a mode, as the renderer chooses it.
std::uint32_t ModeColor(ColourMode mode, const DacTable& dac, const AttributePalette& palette,
                        int pc) {
  return ColourValue(mode, ToRgb8(dac[palette[static_cast<std::size_t>(pc)]]), pc);
}

// One SGR setting the foreground, the background or both.
std::size_t SgrBytes(ColourMode mode, std::optional<std::uint32_t> fg,
                     std::optional<std::uint32_t> bg) {
  const auto digits = [](std::uint32_t v) -> std::size_t { return v >= 100 ? 3 : v >= 10 ? 2 : 1; };
  const auto part = [&](std::uint32_t v, bool background) -> std::size_t {
    switch (mode) {
      case ColourMode::kTrueColour:
        return 5 + digits(v >> 16) + 1 + digits((v >> 8) & 255) + 1 + digits(v & 255);
      case ColourMode::kIndexed256:
        return 5 + digits(v);
      case ColourMode::kIndexed16:
        return background && v >= 8 ? 3 : 2;
      case ColourMode::kLinuxConsole:
        return background ? 2 : v >= 8 ? 4 : 5;  // bold or normal intensity with the colour
    }
    return 0;
  };
  return 3 + (fg ? part(*fg, false) : 0) + (fg && bg ? 1 : 0) + (bg ? part(*bg, true) : 0);
}

// The parameter bytes that set a colour. The Linux console's foreground
// may need no change of intensity: its colour alone, 2 bytes.
std::size_t ColourPartBytes(ColourMode mode, std::uint32_t value, bool background) {
  if (mode == ColourMode::kLinuxConsole) return 2;
  return SgrBytes(mode, background ? std::nullopt : std::optional(value),
                  background ? std::optional(value) : std::nullopt) -
         3;
}

// The lower bound described at the top, of the frame with `dac` after the
// frame with `before` (none: a terminal that shows nothing known).
std::size_t LowerBound(ColourMode mode, const Screen& screen, const DacTable& dac,
                       const DacTable* before, bool repeat) {
  struct Looks {
    std::uint8_t glyph = 0;
    std::uint32_t fg = 0, bg = 0;
    bool blank = false;
  };
  const auto looks = [&](const DacTable& table, const Cell& cell) {
    const int fg = TextColourOf(cell.attr), bg = BackgroundOf(cell.attr);
    // A full block (or a half block of one colour) goes out as a blank on
    // its colour wherever that colour shows as a background.
    const bool one_colour = cell.ch == 0xDB || ((cell.ch == 0xDC || cell.ch == 0xDF) && fg == bg);
    if (one_colour && (mode != ColourMode::kLinuxConsole || fg < 8)) {
      return Looks{0x20, 0, ModeColor(mode, table, screen.palette, fg), true};
    }
    return Looks{cell.ch, ModeColor(mode, table, screen.palette, fg),
                 ModeColor(mode, table, screen.palette, bg), IsBlankGlyph(cell.ch)};
  };
  const auto same = [](const Looks& a, const Looks& b) {
    return a.glyph == b.glyph && a.bg == b.bg && (a.blank || a.fg == b.fg);
  };
  std::size_t glyphs = 0, runs = 0;
  std::set<std::uint32_t> fgs, bgs;
  std::optional<Looks> same_run;  // the looks of the same run going on
  std::size_t same_run_changed = 0;
  bool in_run = false;  // the cell before was changed
  const auto end_same_run = [&] {
    if (!same_run || same_run_changed == 0) return;
    const std::size_t g = Cp437ToUtf8(same_run->glyph).size();
    const std::size_t m = same_run_changed;
    std::size_t bytes = m * g;
    if (same_run->blank) {
      bytes = std::min<std::size_t>(bytes, 3);
    } else if (repeat) {
      bytes = std::min(bytes, g + std::min<std::size_t>((m - 1) * g, 3));
    }
    glyphs += bytes;
  };
  for (const Cell& cell : screen.cells) {
    const Looks now = looks(dac, cell);
    const bool changed = before == nullptr || !same(now, looks(*before, cell));
    if (!same_run || !same(now, *same_run) || now.blank != same_run->blank) {
      end_same_run();
      same_run = now;
      same_run_changed = 0;
    }
    if (changed) {
      ++same_run_changed;
      bgs.insert(now.bg);
      if (!now.blank) fgs.insert(now.fg);
      if (!in_run) ++runs;
    }
    in_run = changed;
  }
  end_same_run();
  // Colours: after a frame, the longest needed one of each kind may be in
  // force already.
  const auto parts = [&](const std::set<std::uint32_t>& needed, bool background) {
    std::size_t bytes = 0, longest = 0;
    for (const std::uint32_t value : needed) {
      const std::size_t part = ColourPartBytes(mode, value, background);
      bytes += part;
      longest = std::max(longest, part);
    }
    const bool carries = before != nullptr && !needed.empty();
    return std::pair{bytes - (carries ? longest : 0), needed.size() - (carries ? 1 : 0)};
  };
  const auto [fg_bytes, fg_count] = parts(fgs, false);
  const auto [bg_bytes, bg_count] = parts(bgs, true);
  const std::size_t sgr =
      fg_bytes + bg_bytes + 3 * std::max(fg_count, bg_count) + std::min(fg_count, bg_count);
  std::size_t palette = 0;
  if (mode == ColourMode::kLinuxConsole) {
    // The console shows its palette: only slots that change cost bytes, and
    // no cell changes.
    for (int pc = 0; pc < 16; ++pc) {
      const Rgb8 now = ToRgb8(dac[screen.palette[static_cast<std::size_t>(pc)]]);
      if (before == nullptr ||
          !(now == ToRgb8((*before)[screen.palette[static_cast<std::size_t>(pc)]])))
        palette += 10;
    }
  }
  return glyphs + sgr + (runs > 0 ? runs - 1 : 0) + palette;
}

// Where a frame's bytes go: cursor moves (CSI other than SGR, CR, LF),
// SGRs, the synchronized-output wrapper, Linux console palette slots, and
// the rest, the glyphs.
struct Breakdown {
  std::size_t moves = 0, sgr = 0, sync = 0, palette = 0, glyphs = 0;
};

void AddBreakdown(const std::string& out, Breakdown& b) {
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '\r' || out[i] == '\n' || out[i] == '\b') {
      ++b.moves, ++i;
    } else if (out.compare(i, 3, "\x1b]P") == 0) {
      b.palette += 10, i += 10;  // ESC ] P, the slot and RRGGBB
    } else if (out.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = i + 2;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
      const std::size_t length = end + 1 - i;
      if (out.compare(i, 3, "\x1b[?") == 0)
        b.sync += length;
      else if (out[end] == 'm')
        b.sgr += length;
      else if (out[end] == 'b')
        b.glyphs += length;  // REP: glyphs, repeated
      else
        b.moves += length;
      i = end + 1;
    } else {
      ++b.glyphs, ++i;
    }
  }
}

void FullFrame(benchmark::State& state) {
  const auto mode = static_cast<ColourMode>(state.range(0));
  const Screen& screen = ScreenNamed(static_cast<int>(state.range(1)));
  const DacTable dac = StandardDac();
  Renderer renderer(TerminalAbilitiesOf(mode, {.repeats = state.range(2) != 0}));
  std::string out;
  for (auto _ : state) {
    renderer.Invalidate();
    out.clear();
    renderer.Render(Frame{screen.cells, dac, screen.palette, 1, 1, false}, out);
    benchmark::DoNotOptimize(out.data());
  }
  const std::size_t bound = LowerBound(mode, screen, dac, nullptr, state.range(2) != 0);
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["lower_bound"] = static_cast<double>(bound);
  state.counters["ratio"] = static_cast<double>(out.size()) / static_cast<double>(bound);
  state.SetLabel(kScreenNames[state.range(1)]);
}

void FadeFrame(benchmark::State& state) {
  const auto mode = static_cast<ColourMode>(state.range(0));
  const Screen& screen = ScreenNamed(static_cast<int>(state.range(1)));
  // Out from full colour to black, then back in: 150 frames, each one step
  // away from the one before.
  const std::vector<DacTable> steps = bench::FadeSteps();
  std::size_t bound = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bound += LowerBound(mode, screen, steps[i], &steps[(i + steps.size() - 1) % steps.size()],
                        state.range(2) != 0);
  }
  const auto frame_of = [&](const DacTable& dac) {
    return Frame{screen.cells, dac, screen.palette, 1, 1, false};
  };
  // One whole fade, outside the timing, for its bytes and where they go
  // (the timed frames stop wherever the timing does).
  Breakdown breakdown;
  std::size_t fade_bytes = 0;
  {
    Renderer renderer(TerminalAbilitiesOf(mode, {.repeats = state.range(2) != 0}));
    std::string out;
    renderer.Render(frame_of(steps.back()), out);
    for (const DacTable& dac : steps) {
      out.clear();
      renderer.Render(frame_of(dac), out);
      fade_bytes += out.size();
      AddBreakdown(out, breakdown);
    }
  }
  // Timed: a picture's life as the program's renderer meets it, by a
  // renderer that knows nothing of it yet: drawn afresh, then its fades,
  // 151 frames in all.
  std::string out;
  for (auto _ : state) {
    state.PauseTiming();
    Renderer renderer(TerminalAbilitiesOf(mode, {.repeats = state.range(2) != 0}));
    state.ResumeTiming();
    out.clear();
    renderer.Render(frame_of(steps.back()), out);
    for (const DacTable& dac : steps) {
      out.clear();
      renderer.Render(frame_of(dac), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  // Seconds of CPU a frame.
  state.counters["cpu_per_frame"] = benchmark::Counter(
      static_cast<double>(steps.size() + 1),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const auto per_frame = [&](std::size_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(steps.size());
  };
  state.counters["bytes_per_frame"] = per_frame(fade_bytes);
  state.counters["lower_bound"] = per_frame(bound);
  state.counters["ratio"] =
      bound == 0 ? 0.0 : static_cast<double>(fade_bytes) / static_cast<double>(bound);
  state.counters["moves"] = per_frame(breakdown.moves);
  state.counters["sgr"] = per_frame(breakdown.sgr);
  state.counters["sync"] = per_frame(breakdown.sync);
  state.counters["palette"] = per_frame(breakdown.palette);
  state.counters["glyphs"] = per_frame(breakdown.glyphs);
  state.SetLabel(kScreenNames[state.range(1)]);
}

void Modes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"mode", "screen", "rep"});
  for (int mode = 0; mode < 4; ++mode) {
    for (int screen = 0; screen < 3; ++screen) {
      // The Linux console has no REP.
      for (int repeat = 0; repeat < (mode == 3 ? 1 : 2); ++repeat) b->Args({mode, screen, repeat});
    }
  }
}

// mode: 0 true colour, 1 256 colours, 2 16 colours, 3 Linux console palette;
// rep: 1 where the terminal repeats a character on REP.
BENCHMARK(FullFrame)->Apply(Modes)->Unit(benchmark::kMicrosecond);
BENCHMARK(FadeFrame)->Apply(Modes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
