#include "sdl/sdl_subsystem.h"

#include <SDL.h>

namespace korvane {

SdlSubsystem::SdlSubsystem(std::uint32_t subsystem) : subsystem_(subsystem) {
  // The program's own code handles signals; SDL must not take SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  started_ = SDL_InitSubSystem(subsystem_) == 0;
}

SdlSubsystem::~SdlSubsystem() {
  if (!started_) return;
  SDL_QuitSubSystem(subsystem_);
  // Another subsystem may still be held; the last one out ends SDL.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace korvane
