/*
 * Builds the notice by wrapping ever shorter wordings to the terminal's width and stopping at the
 * first whose rows fit its height. Sizes go through the wrapping joined by a placeholder, which
 * becomes a space only afterwards.
 */
#include "terminal/size_notice.h"

#include <algorithm>
#include <string_view>

#include "console/device.h"

namespace korvane {

namespace {

// Joins the parts of a size ("80 x 25") so that wrapping keeps it whole.
constexpr char kJoin = '\x01';

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + kJoin + 'x' + kJoin + std::to_string(rows);
}

// Breaks `text` at spaces into rows of at most `width` characters; a word
// longer than the width is cut into pieces.
std::vector<std::string> Wrap(std::string_view text, int width) {
  // At least 1: a limit of 0 would cut nothing off a word and loop forever.
  const auto limit = static_cast<std::size_t>(width < 1 ? 1 : width);
  std::vector<std::string> rows;
  std::string row;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    while (word.size() > limit) {
      // The row before a long word is closed first, which keeps the pieces in order; the word's
      // tail can share its row with later words.
      if (!row.empty()) rows.push_back(std::move(row)), row.clear();
      rows.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
    // Leading or doubled spaces give empty words.
    if (word.empty()) continue;
    if (!row.empty() && row.size() + 1 + word.size() > limit)
      rows.push_back(std::move(row)), row.clear();
    if (!row.empty()) row += ' ';
    row += word;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace

std::vector<std::string> TooSmallNotice(TerminalSize size) {
  const std::string wanted = SizeText(kScreenColumns, kScreenRows);
  const std::string now = SizeText(size.columns, size.rows);
  const std::string wordings[] = {
      "Please make the terminal at least " + wanted + " characters (now " + now + ").",
      "Needs " + wanted + " (now " + now + ")",
      std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) + " (now " +
          std::to_string(size.columns) + "x" + std::to_string(size.rows) + ")",
  };
  std::vector<std::string> rows;
  // For 80 x 25 wanted and 20 x 3 had, the sentence takes four rows, the second wording two, so
  // that one is used.
  for (const std::string& wording : wordings) {
    rows = Wrap(wording, size.columns);
    if (static_cast<int>(rows.size()) <= size.rows) break;
  }
  // One character for another, so the row widths stay as wrapped.
  for (std::string& row : rows) std::replace(row.begin(), row.end(), kJoin, ' ');
  return rows;
}

}  // namespace korvane
