// The program's one pass: intro, title screen and menu, the form of the
// chosen position, the file, the end.
#pragma once

#include <cstdint>

namespace korvane {

// 1 ANSI, 2 ASCII, 3 VGA, 4 MUSICIAN; 0 until the position menu sets it.
extern std::uint16_t Position;

// Runs the sequence from the intro to the end on the running console. The
// music player must have been started.
void RunProgramSequence();

}  // namespace korvane
