// Whether a run plays the music. The sound card is the machine's the program
// runs on: over SSH (SSH_CONNECTION set) that is the server, where nobody who
// applies hears it, so there the card is left alone unless KORVANE_MUSIC=1
// asks for it. At a terminal of one's own the music always plays.
#pragma once

namespace korvane {

// "1" is the only value that asks.
bool MusicWanted(const char* ssh_connection, const char* korvane_music);

// This process, from its environment.
bool MusicWantedHere();

}  // namespace korvane
