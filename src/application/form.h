#pragma once

namespace korvane {

// The application form of each position: its form screen, the twelve
// answers, the drop-off screen and the application file.
void FillApplicationAnsi();
void FillApplicationAscii();
void FillApplicationVga();
void FillApplicationMusician();

}  // namespace korvane
