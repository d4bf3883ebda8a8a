// The check of a decoded picture against its screen's rules.
#include "build_tools/art_rules.h"

#include <cstdio>

namespace korvane {

namespace {

std::string Hex(std::uint8_t value) {
  // The longest result is four characters and the terminator, such as "0xDB", so the eight bytes
  // are never outgrown.
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Returns an empty string for a cell that is allowed, otherwise the reason it is not. Free areas
// are tried first, so a region that also covers the cell cannot excuse it.
std::string CheckCell(const ArtRules& rules, const ArtCell& cell) {
  for (const FreeArea& free : rules.free_areas)
    if (free.area.Holds(cell.column, cell.row))
      return "lies in " + std::string(free.name) + ", which must stay free of the picture";
  const ArtRegion* holding = nullptr;
  // Regions may overlap, and one that allows both the character and the attribute is enough. On
  // the form screen, cell (1,1) lies in the top edge and the left edge; if both refuse it, the
  // message names the left edge, the later one.
  for (const ArtRegion& region : rules.regions) {
    if (!region.Holds(cell.column, cell.row)) continue;
    // The cast gives the byte the same char type as the table, so codes from 0x80 up match even
    // where char is signed.
    const bool character_allowed =
        region.characters.find(static_cast<char>(cell.ch)) != std::string_view::npos;
    const bool attribute_allowed =
        region.attributes.find(static_cast<char>(cell.attr)) != std::string_view::npos;
    if (character_allowed && attribute_allowed) return {};
    holding = &region;
  }
  if (holding == nullptr)
    return "lies outside every region of the " + std::string(rules.screen) + " picture";
  // A region that allowed both would have returned above, so if the character passes here, the
  // attribute is at fault. When both are wrong, only the character is reported.
  if (holding->characters.find(static_cast<char>(cell.ch)) == std::string_view::npos)
    return "character " + Hex(cell.ch) + " is not allowed in " + std::string(holding->name);
  return "attribute " + Hex(cell.attr) + " is not allowed in " + std::string(holding->name);
}

}  // namespace

const ArtRules* FindArtRules(std::string_view screen) {
  for (const ArtRules& rules : art_rules::kScreens)
    if (rules.screen == screen) return &rules;
  return nullptr;
}

std::vector<ArtViolation> CheckArt(const ArtRules& rules, const DecodedArt& art) {
  std::vector<ArtViolation> violations;
  for (const ArtProblem& problem : art.problems)
    violations.push_back({problem.column, problem.row,
                          problem.what + " (byte " + std::to_string(problem.offset) + ")"});
  for (const ArtCell& cell : art.cells) {
    std::string rule = CheckCell(rules, cell);
    if (!rule.empty()) violations.push_back({cell.column, cell.row, std::move(rule)});
  }
  return violations;
}

std::string DescribeViolation(std::string_view file, const ArtViolation& violation) {
  return std::string(file) + ": cell (" + std::to_string(violation.column) + "," +
         std::to_string(violation.row) + "): " + violation.rule;
}

}  // namespace korvane
