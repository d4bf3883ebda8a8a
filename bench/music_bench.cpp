// What the music costs: the FM chip emulation's real-time factor (seconds of
// audio made per second of CPU) and the sound card thread's share of a core
// when it fills the device's buffers with the built-in module.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "music/module_renderer.h"
#include "music/music.h"
#include "music/sound_card.h"

namespace korvane {
namespace {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sound card callbacks, one buffer after the other; with `pace`, each buffer
// is followed by a buffer's length of idling, as a card asks for them. The
// thread then works in short bursts after sleeps, as SDL's audio thread does,
// and each burst starts with cold caches.
void FillDeviceBuffers(benchmark::State& state, bool pace) {
  const auto frames = static_cast<std::size_t>(state.range(0));
  const auto period = std::chrono::microseconds(frames * 1'000'000 / SoundCard::kSampleRate);
  ModuleRenderer renderer(SoundCard::kSampleRate);
  renderer.Start(BuiltInModule());
  std::vector<std::int16_t> buffer(frames * ModuleRenderer::kChannels);
  std::size_t rendered = 0;
  const double cpu_start = ThreadCpuSeconds();
  for (auto _ : state) {
    renderer.Render(buffer.data(), frames);
    benchmark::DoNotOptimize(buffer.data());
    rendered += frames;
    if (pace) std::this_thread::sleep_for(period);
  }
  const double cpu = ThreadCpuSeconds() - cpu_start;
  const double audio = static_cast<double>(rendered) / SoundCard::kSampleRate;
  state.counters["realtime_factor"] = audio / cpu;
  state.counters["core_share_pct"] = 100 * cpu / audio;
  state.counters["audio_s"] = audio;
}

void BM_FillDeviceBuffers(benchmark::State& state) {
  FillDeviceBuffers(state, false);
}
BENCHMARK(BM_FillDeviceBuffers)->Arg(SoundCard::kBufferFrames)->Arg(256)->Arg(4096);

void BM_FillDeviceBuffersAtTheCardsPace(benchmark::State& state) {
  FillDeviceBuffers(state, true);
}
BENCHMARK(BM_FillDeviceBuffersAtTheCardsPace)
    ->Arg(SoundCard::kBufferFrames)
    ->Iterations(431)  // 10 s of audio
    ->UseRealTime();
BENCHMARK(BM_FillDeviceBuffersAtTheCardsPace)->Arg(4096)->Iterations(108)->UseRealTime();

// A whole run's music: 40 s of the module with the fade at the end.
void BM_RenderARun(benchmark::State& state) {
  constexpr int kSeconds = 40;
  std::vector<std::int16_t> buffer(SoundCard::kBufferFrames * ModuleRenderer::kChannels);
  const std::size_t total = std::size_t{kSeconds} * SoundCard::kSampleRate;
  for (auto _ : state) {
    ModuleRenderer renderer(SoundCard::kSampleRate);
    renderer.Start(BuiltInModule());
    for (std::size_t done = 0; done < total; done += SoundCard::kBufferFrames) {
      if (done >= total - 5 * SoundCard::kSampleRate && renderer.Attenuation() == 0) {
        renderer.Fade();
      }
      renderer.Render(buffer.data(), SoundCard::kBufferFrames);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderARun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
