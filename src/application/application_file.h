#pragma once

namespace korvane {

// Shows the progress message, fades and stops the music, then writes the
// application file of each position from ApplicationAnswers.
void WriteApplicationAnsi();
void WriteApplicationAscii();
void WriteApplicationVga();
void WriteApplicationMusician();

}  // namespace korvane
