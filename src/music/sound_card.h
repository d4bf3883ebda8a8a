// The sound card: SDL's audio output, fed from a ModuleRenderer on SDL's own
// audio thread. A machine without one (no device, no sound server, a device
// that refuses) leaves the card absent, and the program runs silently.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace korvane {

class ModuleRenderer;

// Standard error sent to the null device for the object's lifetime. The audio
// libraries report missing cards, unreadable configuration and underruns
// there, from any of their threads and at any time, and standard error is the
// terminal the picture is on. Quiet() is false when that cannot be arranged
// (no descriptor free), and standard error is then left as it was.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

  bool Quiet() const { return quiet_; }

 private:
  int saved_ = -1;
  bool quiet_ = false;
  bool close_at_end_ = false;  // standard error was closed when we came
};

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
  bool audio_started_ = false;
  std::uint32_t device_ = 0;
  std::unique_ptr<ModuleRenderer> renderer_;
};

}  // namespace korvane
