// Decodes the ANSI art files the screens' pictures are kept in: CP437 bytes
// with SGR colour sequences and cursor-forward moves, CR LF line ends and an
// optional SAUCE record after the end-of-file marker. No I/O; any bytes are
// accepted, and whatever a decoder of this kind cannot place is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane {

inline constexpr int kArtColumns = 80;
inline constexpr int kArtRows = 25;

// One cell the picture writes: 1-based column and row, a CP437 character
// and its attribute byte.
struct ArtCell {
  int column = 1;
  int row = 1;
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const ArtCell&, const ArtCell&) = default;
};

// Something in the file the decoder skipped: where it stood in the file and
// on the screen, and what it was.
struct ArtProblem {
  std::size_t offset = 0;
  int column = 1;
  int row = 1;
  std::string what;
};

struct DecodedArt {
  // Row by row, left to right; each cell at most once. A blank on a black
  // background is no cell: the screen beneath it is left as it is.
  std::vector<ArtCell> cells;
  std::vector<ArtProblem> problems;
};

DecodedArt DecodeAnsiArt(std::span<const std::uint8_t> bytes);

}  // namespace korvane
