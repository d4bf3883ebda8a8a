#pragma once

#include <array>

namespace korvane {

// One answer's dotted bracket on the form screens: its row, the column of its
// first dot (where the answer is typed) and how many dots it holds. Every
// bracket closes with "]" in column 49.
struct FormScreenField {
  int row;
  int first_dot_column;
  int dots;
};

inline constexpr int kFormScreenFieldCount = 12;

// The twelve brackets from top to bottom, the same on all four form screens;
// worked out from the labels the brackets follow.
extern const std::array<FormScreenField, kFormScreenFieldCount> kFormScreenFields;

// The application form of each position: labels, dotted brackets and block
// art; identical but for the title on row 3. Each leaves the cursor at
// column 1, row 25, TextAttr 0x07, and never writes row 25.
void DrawFormScreenAnsi();
void DrawFormScreenAscii();
void DrawFormScreenVga();
void DrawFormScreenMusician();

}  // namespace korvane
