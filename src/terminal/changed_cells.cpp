/*
 * Lists the cells to repaint by comparing a frame with a remembered copy of the screen. Record
 * updates only the cells the last search listed, so it must follow that search with the same frame
 * and colours; the others already match.
 */
#include "terminal/changed_cells.h"

namespace korvane {

void ChangedCells::FindAll(const Frame& frame, const FrameColours& colours) {
  cells_.clear();
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    const Shown& shown = shown_[index];
    const Cell& cell = frame.cells[index];
    const bool changed =
        !shown.known || shown.glyph != cell.ch || !colours.InForce(cell, shown.fg, shown.bg);
    at_[index] = changed;
    if (changed) cells_.push_back(static_cast<int>(index));
  }
}

void ChangedCells::FindByColours(const Frame& frame, const FrameColours& colours) {
  std::array<bool, 16> moved{};
  bool any = false;
  for (std::size_t c = 0; c < 16; ++c) {
    moved[c] = colours.value[c] != shown_values_[c];
    any = any || moved[c];
  }
  cells_.clear();
  if (!any) {
    at_.fill(false);
    return;
  }
  // By attribute: a glyph changes with its foreground or its background, a
  // blank with its background.
  std::array<bool, 256> glyph_moved{}, blank_moved{};
  // Attribute 0x1F is background 1 and foreground 15: a change of colour 15 alone marks its glyphs
  // but not its blanks.
  for (std::size_t attr = 0; attr < 256; ++attr) {
    blank_moved[attr] = moved[attr >> 4];
    glyph_moved[attr] = moved[attr >> 4] || moved[attr & 15];
  }
  cells_.resize(shown_.size());
  std::size_t count = 0;
  for (std::size_t index = 0; index < shown_.size(); ++index) {
    const Cell& cell = frame.cells[index];
    const bool changed = IsBlankGlyph(cell.ch) ? blank_moved[cell.attr] : glyph_moved[cell.attr];
    at_[index] = changed;
    // The index is written every time, but count moves on only for a changed cell, so the next
    // index overwrites an unchanged one. count never passes index, which keeps the write inside
    // the full size set above.
    cells_[count] = static_cast<int>(index);
    count += changed ? 1 : 0;
  }
  cells_.resize(count);
}

void ChangedCells::Record(const Frame& frame, const FrameColours& colours) {
  // A blank shows no foreground: its shown foreground is never compared.
  for (const int index : cells_) {
    const Cell& cell = frame.cells[static_cast<std::size_t>(index)];
    shown_[static_cast<std::size_t>(index)] =
        Shown{cell.ch, colours.Fg(cell), colours.Bg(cell), true};
  }
  shown_values_ = colours.value;
  shown_is_recorded_ = true;
}

}  // namespace korvane
