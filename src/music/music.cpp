#include "music/music.h"

#include <memory>

#include "music/sound_card.h"

namespace korvane {

namespace {

// The sound card of the running player; none outside a MusicPlayer, when the
// music calls do nothing.
SoundCard* current_card = nullptr;

}  // namespace

MusicPlayer::MusicPlayer() : card_(std::make_unique<SoundCard>()) {
  previous_ = current_card;
  current_card = card_.get();
}

MusicPlayer::~MusicPlayer() {
  card_->Stop();
  current_card = previous_;
}

void StartMusic(std::span<const std::uint8_t> module) {
  if (current_card != nullptr) current_card->Start(module);
}

void FadeMusic() {
  if (current_card != nullptr) current_card->Fade();
}

void StopMusic() {
  if (current_card != nullptr) current_card->Stop();
}

}  // namespace korvane
