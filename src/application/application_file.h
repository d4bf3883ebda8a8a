// The application file: the progress message under the drop-off screen, the
// music faded out and stopped, then the answers written as the 29 lines of
// the position's variant into "<initials>-kvapp.app" in the current directory.
#pragma once

namespace korvane {

void WriteApplicationAnsi();
void WriteApplicationAscii();
void WriteApplicationVga();
void WriteApplicationMusician();

}  // namespace korvane
