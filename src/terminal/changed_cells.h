// Which cells of a frame differ from what the terminal shows as the frame
// starts. What each cell shows is kept from frame to frame; a frame of the
// very cells shown last, in other colours (a step of a fade), is looked at
// by its colours alone: only the cells whose colours changed value differ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/device.h"
#include "terminal/frame_colours.h"

namespace korvane {

class ChangedCells {
 public:
  // Forgets what the terminal shows: every cell differs.
  void Invalidate() {
    shown_.fill(Shown{});
    shown_is_recorded_ = false;
  }
  // Finds the cells of `frame` that differ; `same_cells`: the frame has the
  // cells of the one recorded last.
  void Find(const Frame& frame, const FrameColours& colours, bool same_cells) {
    if (same_cells && shown_is_recorded_) {
      FindByColours(frame, colours);
    } else {
      FindAll(frame, colours);
    }
  }
  // The cells that differ, in reading order.
  const std::vector<int>& Cells() const { return cells_; }
  bool At(int index) const { return at_[static_cast<std::size_t>(index)]; }
  // The terminal shows the cells that differ as the frame has them.
  void Record(const Frame& frame, const FrameColours& colours);

 private:
  void FindAll(const Frame& frame, const FrameColours& colours);
  void FindByColours(const Frame& frame, const FrameColours& colours);

  struct Shown {
    std::uint8_t glyph = 0;
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    bool known = false;
  };
  std::array<Shown, kScreenColumns * kScreenRows> shown_{};
  // Whether shown_ is what the cells recorded last draw in shown_values_.
  bool shown_is_recorded_ = false;
  std::array<std::uint32_t, 16> shown_values_{};
  std::array<bool, kScreenColumns * kScreenRows> at_{};
  std::vector<int> cells_;
};

}  // namespace korvane
