// Shared checks of the screen tests: a text with one colour digit per
// character, free areas that hold nothing but the blank screen, and a whole
// screen's cells for comparing screens with each other.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "build_tools/art_rules.h"
#include "console/console.h"
#include "headless/headless_device.h"

namespace korvane::screens_test {

inline constexpr Cell kBlank{' ', 0x07};

// A text expected on the screen: `colours` holds the foreground (on black)
// of each character as one hexadecimal digit, "-" for a blank that must show
// black.
struct ExpectedText {
  int column;
  int row;
  std::string_view text;
  std::string_view colours;
};

struct Area {
  const char* name;
  int first_column;
  int last_column;
  int first_row;
  int last_row;
  bool Holds(int column, int row) const {
    return column >= first_column && column <= last_column && row >= first_row && row <= last_row;
  }
};

inline bool IsTextCell(const std::vector<ExpectedText>& texts, int column, int row) {
  for (const ExpectedText& text : texts)
    if (row == text.row && column >= text.column &&
        column < text.column + static_cast<int>(text.text.size()))
      return true;
  return false;
}

inline void ExpectTexts(const HeadlessDevice& device, const std::vector<ExpectedText>& texts) {
  for (const ExpectedText& text : texts) {
    ASSERT_EQ(text.text.size(), text.colours.size()) << text.text;
    for (std::size_t i = 0; i < text.text.size(); ++i) {
      const int column = text.column + static_cast<int>(i);
      const Cell& cell = device.CellAt(column, text.row);
      const std::string where = "\"" + std::string(text.text) + "\" character " +
                                std::to_string(i + 1) + " at (" + std::to_string(column) + "," +
                                std::to_string(text.row) + ")";
      EXPECT_EQ(cell.ch, static_cast<std::uint8_t>(text.text[i])) << where;
      if (text.colours[i] == '-') {
        EXPECT_EQ(cell.attr & 0x70, 0) << where << ": a blank shows black";
      } else {
        const int colour = std::stoi(std::string(1, text.colours[i]), nullptr, 16);
        EXPECT_EQ(cell.attr, colour) << where;
      }
    }
  }
}

// Every cell of the areas that is not one of the texts is the blank screen.
inline void ExpectFree(const HeadlessDevice& device, const std::vector<Area>& areas,
                       const std::vector<ExpectedText>& texts) {
  for (const Area& area : areas)
    for (int row = area.first_row; row <= area.last_row; ++row)
      for (int column = area.first_column; column <= area.last_column; ++column) {
        if (IsTextCell(texts, column, row)) continue;
        const Cell& cell = device.CellAt(column, row);
        EXPECT_EQ(cell, kBlank) << area.name << " holds '" << static_cast<int>(cell.ch) << "' attr "
                                << static_cast<int>(cell.attr) << " at (" << column << "," << row
                                << ")";
      }
}

// Every cell of the screen that is neither the blank screen nor one of the
// texts is the picture's, and keeps to a region of the art rules the build
// checks `screen`'s art file against: its place, characters and attributes.
// Returns how many cells the picture has.
inline int ExpectArtKeepsToItsRules(const HeadlessDevice& device, std::string_view screen,
                                    const std::vector<ExpectedText>& texts) {
  const ArtRules* rules = FindArtRules(screen);
  EXPECT_NE(rules, nullptr) << screen;
  if (rules == nullptr) return 0;
  int art_cells = 0;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = device.CellAt(column, row);
      if (cell == kBlank || IsTextCell(texts, column, row)) continue;
      ++art_cells;
      bool allowed = false;
      for (const ArtRegion& region : rules->regions)
        allowed = allowed ||
                  (region.area.Holds(column, row) &&
                   region.characters.find(static_cast<char>(cell.ch)) != std::string_view::npos &&
                   region.attributes.find(static_cast<char>(cell.attr)) != std::string_view::npos);
      EXPECT_TRUE(allowed) << screen << ": character " << int{cell.ch} << " attribute "
                           << int{cell.attr} << " at (" << column << "," << row << ")";
    }
  return art_cells;
}

inline std::vector<Cell> AllCells(const HeadlessDevice& device) {
  std::vector<Cell> cells;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      cells.push_back(device.CellAt(column, row));
  return cells;
}

inline void ExpectEndState(const HeadlessDevice& device, int column, int row) {
  EXPECT_EQ(device.CursorColumn(), column);
  EXPECT_EQ(device.CursorRow(), row);
  EXPECT_EQ(TextAttr, 0x07);
}

}  // namespace korvane::screens_test
