#pragma once

namespace korvane {

// The application form of each position: labels, dotted brackets and block
// art; identical but for the title on row 3. Each leaves the cursor at
// column 1, row 25, TextAttr 0x07, and never writes row 25.
void DrawFormScreenAnsi();
void DrawFormScreenAscii();
void DrawFormScreenVga();
void DrawFormScreenMusician();

}  // namespace korvane
