// Plays a module on the emulated FM chip into a sample buffer: advances the
// module player at the PC timer's 18.2 ticks per second of audio, fades and
// stops. The sound card's callback and the tests both pull samples from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class ChscPlayer;
class CNemuopl;

namespace korvane {

class FadingOpl;

class ModuleRenderer {
 public:
  static constexpr int kChannels = 2;  // interleaved stereo frames
  // The timer ticks 18.2 times a second: 91 ticks in 5 seconds.
  static constexpr int kTicksPerFiveSeconds = 91;
  static constexpr int kFadeTicks = 63;

  explicit ModuleRenderer(int sample_rate);
  ~ModuleRenderer();
  ModuleRenderer(const ModuleRenderer&) = delete;
  ModuleRenderer& operator=(const ModuleRenderer&) = delete;

  // Copies the module and plays it from its start, unfaded. A module the
  // player refuses leaves the renderer stopped; returns whether it plays.
  bool Start(std::span<const std::uint8_t> module);
  // Lowers every operator by one level step per tick for 63 ticks.
  void Fade();
  // Ends playback and resets the chip: silence from the next sample on.
  void Stop();

  // Fills `frame_count` stereo frames (2 × int16 each).
  void Render(std::int16_t* frames, std::size_t frame_count);

  bool Playing() const { return playing_; }
  int SampleRate() const { return sample_rate_; }
  int Attenuation() const;
  // Player ticks since Start, and how often the module started over.
  std::uint64_t Ticks() const { return ticks_; }
  std::uint64_t Loops() const { return loops_; }

 private:
  void Tick();

  int sample_rate_;
  std::unique_ptr<CNemuopl> chip_;
  std::unique_ptr<FadingOpl> fading_chip_;
  std::unique_ptr<ChscPlayer> player_;
  bool playing_ = false;
  bool fading_ = false;
  // Time to the next tick in 1/91 of a sample: each tick is
  // sample_rate × 5 / 91 samples long, kept exact.
  std::int64_t until_tick_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint64_t loops_ = 0;
  unsigned last_order_ = 0;
};

}  // namespace korvane
