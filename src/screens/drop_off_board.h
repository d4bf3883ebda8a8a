// The bulletin boards the drop-off screen lists, as supplied with the
// program (data/boards.conf, compiled in by the build).
#pragma once

#include <span>
#include <string_view>

namespace korvane {

inline constexpr int kBoardNameWidth = 19;
inline constexpr int kBoardLocationWidth = 6;
inline constexpr int kDropOffBoardCount = 2;

struct DropOffBoard {
  std::string_view name;         // at most 19 characters
  std::string_view area_code;    // 3 digits
  std::string_view exchange;     // 3 digits
  std::string_view line_number;  // 4 digits
  std::string_view location;     // at most 6 characters
};

// The two boards, in the order they are shown.
std::span<const DropOffBoard> DropOffBoards();

}  // namespace korvane
