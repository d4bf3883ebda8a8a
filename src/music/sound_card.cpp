#include "music/sound_card.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include "music/module_renderer.h"

namespace korvane {

namespace {

// Blocks the asynchronous signals while SDL starts its threads, which keep
// the mask: the terminal's signals (a resize, a stop) then always reach the
// program's own thread and wake its key wait.
class SignalsHeldOff {
 public:
  SignalsHeldOff() {
    sigset_t held;
    sigfillset(&held);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) {
      sigdelset(&held, fault);
    }
    pthread_sigmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeldOff() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeldOff(const SignalsHeldOff&) = delete;
  SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

 private:
  sigset_t saved_;
};

// Holds the audio thread off the renderer while the program changes it.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

SoundCard::SoundCard() {
  // With standard error still on the terminal the libraries would write on
  // the screen; without a descriptor to spare there is no sound anyway.
  if (!quiet_.Quiet()) return;
  SignalsHeldOff held;
  if (audio_.emplace(SDL_INIT_AUDIO).Started()) OpenDevice();
}

SoundCard::~SoundCard() {
  CloseDevice();
}

bool SoundCard::OpenDevice() {
  if (device_ != 0) return true;
  if (!audio_ || !audio_->Started()) return false;
  if (!renderer_) renderer_ = std::make_unique<ModuleRenderer>(kSampleRate);
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = ModuleRenderer::kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &SoundCard::FillBuffer;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  {
    SignalsHeldOff held;
    // Opened paused. SDL converts to whatever the card takes, so the chip
    // always renders at our rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  }
  return device_ != 0;
}

void SoundCard::CloseDevice() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to finish
  device_ = 0;
}

void SoundCard::Start(std::span<const std::uint8_t> module) {
  if (!OpenDevice()) return;
  {
    DeviceLock lock(device_);
    if (!renderer_->Start(module)) return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

void SoundCard::Fade() {
  if (device_ == 0) return;
  DeviceLock lock(device_);
  renderer_->Fade();
}

void SoundCard::Stop() {
  CloseDevice();
  if (renderer_) renderer_->Stop();
}

void SoundCard::FillBuffer(void* self, std::uint8_t* stream, int length) {
  auto& card = *static_cast<SoundCard*>(self);
  const auto frames =
      static_cast<std::size_t>(length) / (ModuleRenderer::kChannels * sizeof(std::int16_t));
  card.renderer_->Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace korvane
