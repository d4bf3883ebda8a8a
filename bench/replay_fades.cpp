// Replays the frames record_fades wrote through the renderer this program
// is built with, timed as the renderer benchmark times its fades: a
// renderer that knows nothing of the picture draws it afresh and then its
// 150 fade steps, and each case reports CPU and bytes per frame. Built here
// against this tree's renderer, and by renderer_side_by_side.sh against
// another tree's, so that two renderers meet the very same frames.
// Usage: replay_fades FILE [benchmark options]
//
// It needs nothing from the renderer but its constructor (from what the
// terminal can do, or from an older tree's colour depth and UseRepeat) and
// Render.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/device.h"
#include "terminal/renderer.h"
#if __has_include("terminal/terminal_abilities.h")
#include "terminal/terminal_abilities.h"
#endif

namespace korvane {
namespace {

struct Picture {
  std::string name;
  CellGrid cells{};
  AttributePalette palette{};
  std::vector<DacTable> frames;
};

// False where the file is not one record_fades wrote.
bool ReadPictures(const char* path, std::vector<Picture>& pictures) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string magic = "KVFADES1";
  if (bytes.size() < magic.size() || std::string(bytes.begin(), bytes.begin() + 8) != magic)
    return false;
  std::size_t at = magic.size();
  const auto take = [&](std::size_t count) {
    const std::size_t from = at;
    at += count;
    return at <= bytes.size() ? &bytes[from] : nullptr;
  };
  while (at < bytes.size()) {
    Picture picture;
    const unsigned char* length = take(1);
    const unsigned char* name = length != nullptr ? take(*length) : nullptr;
    const unsigned char* cells = take(2 * picture.cells.size());
    const unsigned char* palette = take(picture.palette.size());
    const unsigned char* count = take(4);
    if (name == nullptr || cells == nullptr || palette == nullptr || count == nullptr) return false;
    picture.name.assign(name, name + *length);
    for (std::size_t i = 0; i < picture.cells.size(); ++i)
      picture.cells[i] = Cell{cells[2 * i], cells[2 * i + 1]};
    for (std::size_t i = 0; i < picture.palette.size(); ++i) picture.palette[i] = palette[i];
    const std::uint32_t frames = count[0] | (count[1] << 8) | (count[2] << 16) |
                                 (static_cast<std::uint32_t>(count[3]) << 24);
    for (std::uint32_t f = 0; f < frames; ++f) {
      const unsigned char* dac = take(3 * kDacEntries);
      if (dac == nullptr) return false;
      DacTable table{};
      for (std::size_t e = 0; e < table.size(); ++e)
        table[e] = DacColor{dac[3 * e], dac[3 * e + 1], dac[3 * e + 2]};
      picture.frames.push_back(table);
    }
    pictures.push_back(std::move(picture));
  }
  return true;
}

// A renderer told what the terminal can do, or (an older one) only its
// colour depth and whether it repeats.
#if __has_include("terminal/terminal_abilities.h")
std::unique_ptr<Renderer> NewRenderer(int mode, bool repeat) {
  return std::make_unique<Renderer>(
      TerminalAbilitiesOf(static_cast<ColourMode>(mode), {.repeats = repeat}));
}
constexpr bool kHasRepeat = true;
#else
template <typename R>
concept Repeats = requires(R& renderer) {
  renderer.UseRepeat(true);
};
constexpr bool kHasRepeat = Repeats<Renderer>;

template <typename R>
std::unique_ptr<R> NewRendererOf(int mode, bool repeat) {
  auto renderer = std::make_unique<R>(static_cast<ColorMode>(mode));
  if constexpr (Repeats<R>) renderer->UseRepeat(repeat);
  return renderer;
}
std::unique_ptr<Renderer> NewRenderer(int mode, bool repeat) {
  return NewRendererOf<Renderer>(mode, repeat);
}
#endif

void Replay(benchmark::State& state, const Picture& picture, int mode, bool repeat) {
  const auto frame_of = [&](const DacTable& dac) {
    return Frame{picture.cells, dac, picture.palette, 1, 1, false};
  };
  // The bytes of one replay, outside the timing.
  std::size_t bytes = 0;
  {
    const auto renderer = NewRenderer(mode, repeat);
    std::string out;
    for (std::size_t f = 0; f < picture.frames.size(); ++f) {
      out.clear();
      renderer->Render(frame_of(picture.frames[f]), out);
      if (f > 0) bytes += out.size();
    }
  }
  std::string out;
  for (auto _ : state) {
    state.PauseTiming();
    const auto renderer = NewRenderer(mode, repeat);
    state.ResumeTiming();
    for (const DacTable& dac : picture.frames) {
      out.clear();
      renderer->Render(frame_of(dac), out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["cpu_per_frame"] = benchmark::Counter(
      static_cast<double>(picture.frames.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] =
      static_cast<double>(bytes) / static_cast<double>(picture.frames.size() - 1);
  state.SetLabel(picture.name);
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: replay_fades FILE [benchmark options]\n");
    return 2;
  }
  static std::vector<korvane::Picture> pictures;
  if (!korvane::ReadPictures(argv[1], pictures)) {
    std::fprintf(stderr, "replay_fades: %s is not a file of recorded fades\n", argv[1]);
    return 1;
  }
  // Named as the renderer benchmark names its fades; a renderer without REP
  // has only rep:0.
  for (int mode = 0; mode < 4; ++mode) {
    for (std::size_t which = 0; which < pictures.size(); ++which) {
      const int repeats = mode == 3 || !korvane::kHasRepeat ? 1 : 2;
      for (int repeat = 0; repeat < repeats; ++repeat) {
        const std::string name = "FadeFrame/mode:" + std::to_string(mode) +
                                 "/screen:" + std::to_string(which) +
                                 "/rep:" + std::to_string(repeat);
        benchmark::RegisterBenchmark(name.c_str(), korvane::Replay, pictures[which], mode,
                                     repeat != 0)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
