// The background music: the built-in module played on an emulated FM chip
// through the sound card, advanced at the PC timer's 18.2 ticks per second.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace korvane {

class SoundCard;

// The module compiled into the program.
std::span<const std::uint8_t> BuiltInModule();

// Starts the music player's side of the program (the sound card). Without a
// sound card the program runs silently and every call still returns at once.
// Music is stopped when the player ends, whichever way the run ends.
class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

 private:
  std::unique_ptr<SoundCard> card_;
  SoundCard* previous_ = nullptr;
};

// Plays the module in the background, repeating it; returns at once.
void StartMusic(std::span<const std::uint8_t> module);
// Fades the playing module out over 63 timer ticks; returns at once.
void FadeMusic();
// Ends playback and silences the chip.
void StopMusic();

}  // namespace korvane
