// The board list reader used by the build.
#include "build_tools/board_list.h"

#include "screens/drop_off_board.h"

namespace korvane {

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of nothing but blanks and tabs has no first character to keep; past this point the search
  // from the end must succeed.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool Printable(std::string_view text) {
  // Accepts 0x20 to 0x7E, so a tab inside a field or a byte of a UTF-8 sequence fails. Empty text
  // passes, which is why CheckText tests for it separately.
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E)
      return false;
  return true;
}

bool Digits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (const char ch : text)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// Checks a text field; returns what is wrong with it, or nothing.
std::string CheckText(const std::string& what, std::string_view value, std::size_t width) {
  // The first failure is the one reported. Testing for printable ASCII before the width means that
  // one byte is one character when the length is compared, and that the message quotes only
  // printable text.
  if (value.empty()) return what + " is empty";
  if (!Printable(value)) return what + " holds a character other than printable ASCII";
  if (value.size() > width)
    return what + " \"" + std::string(value) + "\" is " + std::to_string(value.size()) +
           " characters long; at most " + std::to_string(width) + " fit on the screen";
  return {};
}

}  // namespace

BoardList ParseBoardList(std::string_view text, std::string_view file_name) {
  // Reading goes on after an error, so one run reports the faults of many lines. The boards list
  // can hold good entries beside errors, so a caller has to look at errors before relying on it.
  BoardList list;
  int line_number = 0;
  auto fail = [&](int line, const std::string& what) {
    list.errors.push_back(std::string(file_name) + ":" + std::to_string(line) + ": " + what);
  };
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // file.
    ++line_number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole and leaves the text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The carriage return of a CRLF ending has to go before Trim, which strips only blanks and
    // tabs; left in place, it would make the location unprintable.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;

    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
      const auto bar = line.find('|', start);
      // With no further bar, the subtraction gives a huge count that substr cuts to the end of the
      // line. A line "a|b|" yields three fields, the last one empty.
      fields.push_back(Trim(line.substr(start, bar - start)));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
    if (fields.size() != 3) {
      fail(line_number, "expected \"name | NNN-NNN-NNNN | location\", found " +
                            std::to_string(fields.size()) + " field(s)");
      continue;
    }
    bool good = true;
    // Both texts are checked before either result is used, so a line with a bad name and a bad
    // location gets two errors.
    for (const std::string& what : {CheckText("board name", fields[0], kBoardNameWidth),
                                    CheckText("location", fields[2], kBoardLocationWidth)}) {
      if (!what.empty()) {
        fail(line_number, what);
        good = false;
      }
    }
    const std::string_view number = fields[1];
    // The size is tested first, which keeps the indexing and the substr calls in range. In
    // "555-555-0134" the dashes stand at 3 and 7, and the digit groups start at 0, 4 and 8.
    const bool number_good = number.size() == 12 && number[3] == '-' && number[7] == '-' &&
                             Digits(number.substr(0, 3), 3) && Digits(number.substr(4, 3), 3) &&
                             Digits(number.substr(8, 4), 4);
    if (!number_good) {
      fail(line_number,
           "telephone number \"" + std::string(number) + "\" is not 3-3-4 digits (NNN-NNN-NNNN)");
      good = false;
    }
    if (good)
      list.boards.push_back({line_number, std::string(fields[0]), std::string(number.substr(0, 3)),
                             std::string(number.substr(4, 3)), std::string(number.substr(8, 4)),
                             std::string(fields[2])});
  }
  // The count is checked only when every line was good, because a rejected line would make the
  // list short and add a second, misleading error.
  if (list.errors.empty() && list.boards.size() != kDropOffBoardCount)
    list.errors.push_back(
        std::string(file_name) + ": the list holds " + std::to_string(list.boards.size()) +
        " board(s); the drop-off screen shows exactly " + std::to_string(kDropOffBoardCount));
  return list;
}

}  // namespace korvane
