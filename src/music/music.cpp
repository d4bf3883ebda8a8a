#include "music/music.h"

namespace korvane {

// STAND-IN: silent until the player lands.
std::span<const std::uint8_t> BuiltInModule() { return {}; }
MusicPlayer::MusicPlayer() = default;
MusicPlayer::~MusicPlayer() = default;
void StartMusic(std::span<const std::uint8_t> /*module*/) {}
void FadeMusic() {}
void StopMusic() {}

}  // namespace korvane
