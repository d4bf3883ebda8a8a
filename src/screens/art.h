// The screens' pictures as the build compiles them from the art files: runs
// of cells of one attribute on one row, drawn with the console's own
// operations. Only picture cells are written; everything else stays as it is.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvane {

struct ArtRun {
  std::uint8_t column;    // 1-based, of the first character
  std::uint8_t row;       // 1-based
  std::uint8_t attr;      // TextAttr for the whole run
  std::string_view text;  // CP437 characters
};

std::span<const ArtRun> IntroArt();
std::span<const ArtRun> TitleArt();
std::span<const ArtRun> FormArt();
std::span<const ArtRun> BoardsArt();

void DrawArt(std::span<const ArtRun> picture);

}  // namespace korvane
