// Reads the board list file: one board a line as "name | 555-555-0134 |
// location", blank lines and lines starting with "#" ignored. Every entry
// that would not fit the drop-off screen is an error naming its line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct BoardEntry {
  int line = 0;
  std::string name;
  std::string area_code;
  std::string exchange;
  std::string line_number;
  std::string location;
};

struct BoardList {
  std::vector<BoardEntry> boards;
  std::vector<std::string> errors;  // "file:line: what is wrong"
};

BoardList ParseBoardList(std::string_view text, std::string_view file_name);

}  // namespace korvane
