/*
 * Exactly "1" in korvane_music wins over the SSH test; otherwise music is wanted only when
 * ssh_connection is null or empty.
 */
#include "music/music_choice.h"

#include <cstdlib>
#include <string_view>

namespace korvane {

bool MusicWanted(const char* ssh_connection, const char* korvane_music) {
  if (korvane_music != nullptr && std::string_view(korvane_music) == "1") return true;
  return ssh_connection == nullptr || *ssh_connection == '\0';
}

bool MusicWantedHere() {
  return MusicWanted(std::getenv("SSH_CONNECTION"), std::getenv("KORVANE_MUSIC"));
}

}  // namespace korvane
