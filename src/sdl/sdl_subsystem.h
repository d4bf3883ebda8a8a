// One of SDL's subsystems (audio for the sound card, video for the window)
// started for the object's lifetime. SDL is told to leave the signals alone,
// which the program handles itself; the last subsystem to end ends SDL.
#pragma once

#include <cstdint>

namespace korvane {

class SdlSubsystem {
 public:
  // `subsystem`: SDL_INIT_AUDIO or SDL_INIT_VIDEO. Started() says whether SDL
  // could start it (SDL_GetError says why not).
  explicit SdlSubsystem(std::uint32_t subsystem);
  ~SdlSubsystem();
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;

  bool Started() const { return started_; }

 private:
  std::uint32_t subsystem_;
  bool started_ = false;
};

}  // namespace korvane
