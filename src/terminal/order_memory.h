// The order that drew each shape of frame shortest, remembered while one
// picture is shown: the steps of a fade change the same cells, with the same
// colours alike, and are shortest in the same order, so that the orders are
// tried once a shape rather than once a frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// The orders the renderer draws a frame's changed cells in: reading order; a
// colour at a time; runs of one colour in the order that costs fewest bytes.
enum class FrameOrder { kReading, kByColour, kCheapest };

// A frame's shape: which cells (indices, in reading order) it changes, and
// which of its 16 colours share a value (each colour's class: the first
// colour of the same value).
std::uint64_t ShapeOf(const std::vector<int>& changed_cells,
                      const std::array<int, 16>& colour_classes);

class OrderMemory {
 public:
  struct Remembered {
    std::uint64_t shape = 0;
    bool known = false;
    FrameOrder order = FrameOrder::kReading;
    // For the cheapest order: its runs in the order searched for.
    std::vector<int> run_order;
  };
  // What is remembered for a shape; nullptr where nothing is.
  const Remembered* Find(std::uint64_t shape) const {
    const Remembered& remembered = table_[shape % kShapes];
    return remembered.known && remembered.shape == shape ? &remembered : nullptr;
  }
  // Remembers a shape's order, in place of any other shape's at its place in
  // the table.
  void Remember(std::uint64_t shape, FrameOrder order, const std::vector<int>& run_order) {
    Remembered& remembered = table_[shape % kShapes];
    remembered.shape = shape;
    remembered.known = true;
    remembered.order = order;
    remembered.run_order = run_order;
  }
  void Forget() {
    for (Remembered& remembered : table_) remembered.known = false;
  }

 private:
  static constexpr std::size_t kShapes = 256;
  std::array<Remembered, kShapes> table_{};
};

}  // namespace korvane
