// The art decoder on arbitrary bytes: no crash, no hang, and every cell it
// returns lies on the screen, once, in screen order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "build_tools/ansi_art.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const korvane::DecodedArt art = korvane::DecodeAnsiArt(std::span(data, size));
  int last = 0;
  for (const korvane::ArtCell& cell : art.cells) {
    if (cell.column < 1 || cell.column > korvane::kArtColumns || cell.row < 1 ||
        cell.row > korvane::kArtRows)
      std::abort();
    const int index = (cell.row - 1) * korvane::kArtColumns + cell.column;
    if (index <= last) std::abort();
    last = index;
    if (cell.ch == ' ' && (cell.attr & 0xF0) == 0) std::abort();
  }
  for (const korvane::ArtProblem& problem : art.problems)
    if (problem.offset >= size || problem.column < 1 || problem.column > korvane::kArtColumns)
      std::abort();
  return 0;
}
