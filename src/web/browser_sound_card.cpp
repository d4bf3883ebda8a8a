// The sound card of the web page: the same module renderer as on the
// desktop, pulled by the page, which hands the samples to WebAudio (an
// AudioWorklet playing them at 44.1 kHz; src/web/page.js). Without WebAudio
// the card is absent and the program runs silently.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <memory>

#include "music/module_renderer.h"
#include "music/sound_card.h"

namespace korvane {

namespace {

ModuleRenderer* running_renderer = nullptr;

EM_JS(int, PageHasSound, (), { return Module.korvanePage.hasSound() ? 1 : 0; });
// The samples already handed over are dropped: a stop is heard at once.
EM_JS(void, PageDropSound, (), { Module.korvanePage.dropSound(); });

}  // namespace

// Standard error is the browser's console here, no screen: nothing to silence.
StandardErrorSilenced::StandardErrorSilenced() = default;
StandardErrorSilenced::~StandardErrorSilenced() = default;
// Nor is there SDL: the desktop card's audio subsystem is never started here.
SdlSubsystem::~SdlSubsystem() = default;

SoundCard::SoundCard() {
  if (PageHasSound() == 0) return;
  renderer_ = std::make_unique<ModuleRenderer>(kSampleRate);
  device_ = 1;
  running_renderer = renderer_.get();
}

SoundCard::~SoundCard() {
  Stop();
  if (running_renderer == renderer_.get()) running_renderer = nullptr;
}

void SoundCard::Start(std::span<const std::uint8_t> module) {
  if (renderer_) renderer_->Start(module);
}

void SoundCard::Fade() {
  if (renderer_) renderer_->Fade();
}

void SoundCard::Stop() {
  if (!renderer_) return;
  renderer_->Stop();
  PageDropSound();
}

}  // namespace korvane

extern "C" {

// Renders `frames` stereo frames (at most kMaxFrames) as interleaved floats;
// silence without a playing module. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const float* korvane_render_sound(int frames) {
  constexpr int kMaxFrames = 8192;
  static std::array<std::int16_t, kMaxFrames * korvane::ModuleRenderer::kChannels> samples;
  static std::array<float, kMaxFrames * korvane::ModuleRenderer::kChannels> out;
  const auto count = static_cast<std::size_t>(std::clamp(frames, 0, kMaxFrames));
  const std::size_t values = count * korvane::ModuleRenderer::kChannels;
  if (korvane::running_renderer != nullptr && korvane::running_renderer->Playing()) {
    korvane::running_renderer->Render(samples.data(), count);
    for (std::size_t i = 0; i < values; ++i) out[i] = samples[i] / 32768.0f;
  } else {
    std::fill_n(out.begin(), values, 0.0f);
  }
  return out.data();
}

}  // extern "C"
