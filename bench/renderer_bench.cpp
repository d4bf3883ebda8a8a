// What the renderer writes per frame in each colour depth, against the
// lower bound of glyph bytes plus one SGR per colour run in reading order: a
// whole screen drawn afresh, and the frames of a palette fade (75 steps out,
// 75 in). Drawing a colour at a time, where colours alternate along the
// rows, the renderer needs fewer SGRs than that and can go below it; the
// Linux console's fades change only its palette, which the bound leaves out.
// The fades also report where their bytes go: moves, SGRs, the
// synchronized-output wrapper and glyphs (REP included), per frame. Each
// runs for a terminal that repeats a character on REP and one that does not.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/vga.h"
#include "headless/headless_device.h"
#include "screens/intro.h"
#include "screens/title.h"
#include "terminal/renderer.h"

namespace korvane {
namespace {

struct Screen {
  CellGrid cells{};
  AttributePalette palette = StandardAttributePalette();
};

Screen Drawn(void (*draw)()) {
  HeadlessDevice device;
  ConsoleSession session(device);
  ClearScreen();
  draw();
  return Screen{TheConsole().Screen().Cells()};
}

// Every code in changing attributes: the worst case for runs.
Screen Dense() {
  Screen screen;
  for (std::size_t i = 0; i < screen.cells.size(); ++i) {
    screen.cells[i] =
        Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>((i / 3) & 0x7F)};
  }
  return screen;
}

const Screen& ScreenNamed(int which) {
  static const Screen intro = Drawn(DrawIntroScreen);
  static const Screen title = Drawn(DrawTitleScreen);
  static const Screen dense = Dense();
  return which == 0 ? intro : which == 1 ? title : dense;
}

const char* kScreenNames[] = {"intro", "title", "dense"};

DacTable FadeStep(int step) {  // 0: full colour, 63 and on: black
  DacTable dac = StandardDac();
  for (DacColor& c : dac) {
    c.r = static_cast<std::uint8_t>(std::max(0, c.r - step));
    c.g = static_cast<std::uint8_t>(std::max(0, c.g - step));
    c.b = static_cast<std::uint8_t>(std::max(0, c.b - step));
  }
  return dac;
}

// The colour value a cell shows in a mode, as the renderer chooses it.
std::uint32_t ModeColor(ColorMode mode, const DacTable& dac, const AttributePalette& palette,
                        int pc) {
  return ColorValue(mode, ToRgb8(dac[palette[static_cast<std::size_t>(pc)]]), pc);
}

// One SGR setting the foreground, the background or both.
std::size_t SgrBytes(ColorMode mode, std::optional<std::uint32_t> fg,
                     std::optional<std::uint32_t> bg) {
  const auto digits = [](std::uint32_t v) -> std::size_t { return v >= 100 ? 3 : v >= 10 ? 2 : 1; };
  const auto part = [&](std::uint32_t v, bool background) -> std::size_t {
    switch (mode) {
      case ColorMode::kTrueColor:
        return 5 + digits(v >> 16) + 1 + digits((v >> 8) & 255) + 1 + digits(v & 255);
      case ColorMode::kIndexed256:
        return 5 + digits(v);
      case ColorMode::kIndexed16:
        return background && v >= 8 ? 3 : 2;
      case ColorMode::kLinuxConsole:
        return background ? 2 : v >= 8 ? 4 : 5;  // bold or normal intensity with the colour
    }
    return 0;
  };
  return 3 + (fg ? part(*fg, false) : 0) + (fg && bg ? 1 : 0) + (bg ? part(*bg, true) : 0);
}

// Glyph bytes of the cells that must be drawn plus one SGR wherever the
// colour differs from the cell drawn before, in reading order (moves cost
// nothing here). A blank shows no foreground, so only its background counts.
std::size_t LowerBound(ColorMode mode, const Screen& screen, const DacTable& dac,
                       const DacTable* before) {
  std::size_t bytes = 0;
  std::optional<std::uint32_t> current_fg, current_bg;
  for (const Cell& cell : screen.cells) {
    const bool blank = IsBlankGlyph(cell.ch);
    const int text = TextColourOf(cell.attr), background = BackgroundOf(cell.attr);
    const std::uint32_t fg = ModeColor(mode, dac, screen.palette, text);
    const std::uint32_t bg = ModeColor(mode, dac, screen.palette, background);
    if (before != nullptr && bg == ModeColor(mode, *before, screen.palette, background) &&
        (blank || fg == ModeColor(mode, *before, screen.palette, text))) {
      continue;
    }
    const bool set_fg = !blank && current_fg != fg;
    const bool set_bg = current_bg != bg;
    if (set_fg || set_bg) {
      bytes += SgrBytes(mode, set_fg ? std::optional(fg) : std::nullopt,
                        set_bg ? std::optional(bg) : std::nullopt);
    }
    if (set_fg) current_fg = fg;
    current_bg = bg;
    bytes += Cp437ToUtf8(cell.ch).size();
  }
  return bytes;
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
  const auto mode = static_cast<ColorMode>(state.range(0));
  const Screen& screen = ScreenNamed(static_cast<int>(state.range(1)));
  const DacTable dac = StandardDac();
  Renderer renderer(mode);
  renderer.UseRepeat(state.range(2) != 0);
  std::string out;
  for (auto _ : state) {
    renderer.Invalidate();
    out.clear();
    renderer.Render(Frame{screen.cells, dac, screen.palette, 1, 1, false}, out);
    benchmark::DoNotOptimize(out.data());
  }
  const std::size_t bound = LowerBound(mode, screen, dac, nullptr);
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["lower_bound"] = static_cast<double>(bound);
  state.counters["ratio"] = static_cast<double>(out.size()) / static_cast<double>(bound);
  state.SetLabel(kScreenNames[state.range(1)]);
}

void FadeFrame(benchmark::State& state) {
  const auto mode = static_cast<ColorMode>(state.range(0));
  const Screen& screen = ScreenNamed(static_cast<int>(state.range(1)));
  // Out from full colour to black, then back in: 150 frames, each one step
  // away from the one before.
  std::vector<DacTable> steps;
  for (int step = 1; step <= 75; ++step) steps.push_back(FadeStep(step));
  for (int step = 74; step >= 0; --step) steps.push_back(FadeStep(step));
  std::size_t bound = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bound += LowerBound(mode, screen, steps[i], &steps[(i + steps.size() - 1) % steps.size()]);
  }
  const auto frame_of = [&](const DacTable& dac) {
    return Frame{screen.cells, dac, screen.palette, 1, 1, false};
  };
  // One whole fade, outside the timing, for its bytes and where they go
  // (the timed frames stop wherever the timing does).
  Breakdown breakdown;
  std::size_t fade_bytes = 0;
  {
    Renderer renderer(mode);
    renderer.UseRepeat(state.range(2) != 0);
    std::string out;
    renderer.Render(frame_of(steps.back()), out);
    for (const DacTable& dac : steps) {
      out.clear();
      renderer.Render(frame_of(dac), out);
      fade_bytes += out.size();
      AddBreakdown(out, breakdown);
    }
  }
  Renderer renderer(mode);
  renderer.UseRepeat(state.range(2) != 0);
  std::string out;
  renderer.Render(frame_of(steps.back()), out);
  std::size_t frame = 0;
  for (auto _ : state) {
    out.clear();
    renderer.Render(frame_of(steps[frame]), out);
    benchmark::DoNotOptimize(out.data());
    frame = (frame + 1) % steps.size();
  }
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
