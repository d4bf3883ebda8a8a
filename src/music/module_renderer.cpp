#include "music/module_renderer.h"

#include <adplug/hsc.h>
#include <adplug/nemuopl.h>

#include <algorithm>
#include <cstring>

#include "music/fading_opl.h"
#include "music/memory_file_provider.h"

namespace korvane {

namespace {

// The sizes the player accepts: instruments, order list and at least one
// pattern, up to the most patterns a module holds (and one stray byte).
constexpr std::size_t kSmallestModule = 2739;
constexpr std::size_t kLargestModule = 59188;

}  // namespace

ModuleRenderer::ModuleRenderer(int sample_rate)
    : sample_rate_(sample_rate),
      chip_(std::make_unique<CNemuopl>(sample_rate)),
      fading_chip_(std::make_unique<FadingOpl>(*chip_)),
      player_(std::make_unique<ChscPlayer>(fading_chip_.get())) {}

ModuleRenderer::~ModuleRenderer() = default;

bool ModuleRenderer::Start(std::span<const std::uint8_t> module) {
  Stop();
  if (module.size() < kSmallestModule || module.size() > kLargestModule) {
    return false;
  }
  fading_ = false;
  fading_chip_->SetAttenuation(0);
  // Loading rewinds the module, which resets the chip through the fader.
  if (!player_->load(MemoryFileProvider::kModuleName, MemoryFileProvider(module))) {
    fading_chip_->init();
    return false;
  }
  playing_ = true;
  until_tick_ = 0;
  ticks_ = 0;
  loops_ = 0;
  last_order_ = player_->getorder();
  return true;
}

void ModuleRenderer::Fade() {
  if (playing_) fading_ = true;
}

void ModuleRenderer::Stop() {
  if (!playing_) return;
  playing_ = false;
  fading_ = false;
  fading_chip_->init();
}

int ModuleRenderer::Attenuation() const {
  return fading_chip_->Attenuation();
}

void ModuleRenderer::Render(std::int16_t* frames, std::size_t frame_count) {
  if (!playing_) {
    std::memset(frames, 0, frame_count * kChannels * sizeof(std::int16_t));
    return;
  }
  const std::int64_t tick_length = static_cast<std::int64_t>(sample_rate_) * 5;
  while (frame_count > 0) {
    if (until_tick_ <= 0) {
      Tick();
      until_tick_ += tick_length;
    }
    // Frames until the next tick, rounded up.
    const std::int64_t due = (until_tick_ + kTicksPerFiveSeconds - 1) / kTicksPerFiveSeconds;
    const std::size_t count = std::min<std::size_t>(frame_count, static_cast<std::size_t>(due));
    chip_->update(frames, static_cast<int>(count));
    frames += count * kChannels;
    frame_count -= count;
    until_tick_ -= static_cast<std::int64_t>(count) * kTicksPerFiveSeconds;
  }
}

// One timer tick: the player's row work, then the fade's next step. The
// player starts the module over by itself when it runs off its order list.
void ModuleRenderer::Tick() {
  player_->update();
  ++ticks_;
  const unsigned order = player_->getorder();
  if (order < last_order_) ++loops_;
  last_order_ = order;
  if (fading_ && fading_chip_->Attenuation() < FadingOpl::kMaxAttenuation) {
    fading_chip_->SetAttenuation(fading_chip_->Attenuation() + 1);
  }
}

}  // namespace korvane
