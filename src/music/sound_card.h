// The sound card: SDL's audio output, fed from a ModuleRenderer on SDL's own
// audio thread. A machine without one (no device, no sound server, a device
// that refuses) leaves the card absent, and the program runs silently.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "music/standard_error_silenced.h"
#include "sdl/sdl_subsystem.h"

namespace korvane {

class ModuleRenderer;

class SoundCard {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kBufferFrames = 1024;

  // Starts SDL's audio subsystem alone; prints nothing, whatever happens
  // (with standard error silenced for the card's lifetime, or no sound).
  SoundCard();
  // Closes the device and ends the audio subsystem.
  ~SoundCard();
  SoundCard(const SoundCard&) = delete;
  SoundCard& operator=(const SoundCard&) = delete;

  // Opens the device (again, after Stop) and plays the module on it.
  void Start(std::span<const std::uint8_t> module);
  void Fade();
  // Closes the device and silences the chip.
  void Stop();

 private:
  bool OpenDevice();
  void CloseDevice();
  static void FillBuffer(void* self, std::uint8_t* stream, int length);

  StandardErrorSilenced quiet_;  // first in, last out: outlives the libraries
  std::optional<SdlSubsystem> audio_;
  std::uint32_t device_ = 0;
  std::unique_ptr<ModuleRenderer> renderer_;
};

}  // namespace korvane
