#pragma once

namespace korvane {

// The opening screen: the group's logo, the program's name and version and
// the prompt. Leaves the cursor at column 1, row 24, TextAttr 0x07.
void DrawIntroScreen();

}  // namespace korvane
