// Whether a run plays the music: at a terminal of one's own always; over SSH
// only when KORVANE_MUSIC asks for it.
#include "music/music_choice.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

struct MusicChoiceCase {
  const char* ssh_connection;  // nullptr: not set
  const char* korvane_music;
  bool wanted;
};

TEST(MusicChoice, OverSshOnlyWhenAskedFor) {
  constexpr const char* kSsh = "192.0.2.7 50022 192.0.2.1 22";
  const MusicChoiceCase cases[] = {
      {nullptr, nullptr, true}, {"", nullptr, true},  // set but empty: no SSH connection
      {nullptr, "0", true},     {nullptr, "1", true}, {kSsh, nullptr, false}, {kSsh, "", false},
      {kSsh, "0", false},       {kSsh, "yes", false}, {kSsh, "1 ", false},    {kSsh, "1", true},
  };
  for (const MusicChoiceCase& c : cases) {
    EXPECT_EQ(MusicWanted(c.ssh_connection, c.korvane_music), c.wanted)
        << "SSH_CONNECTION=" << (c.ssh_connection ? c.ssh_connection : "(unset)")
        << " KORVANE_MUSIC=" << (c.korvane_music ? c.korvane_music : "(unset)");
  }
}

}  // namespace
}  // namespace korvane
