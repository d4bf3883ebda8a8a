#include "terminal/order_memory.h"

#include "console/device.h"

namespace korvane {

std::uint64_t ShapeOf(const std::vector<int>& changed_cells,
                      const std::array<int, 16>& colour_classes) {
  // FNV-1a over the changed cells' places and each colour's class.
  std::uint64_t shape = 0xcbf29ce484222325;
  const auto mix = [&](std::uint64_t value) { shape = (shape ^ value) * 0x100000001b3; };
  for (const int index : changed_cells) mix(static_cast<std::uint64_t>(index));
  for (const int colour_class : colour_classes)
    mix(static_cast<std::uint64_t>(colour_class) + kScreenColumns * kScreenRows);
  return shape;
}

}  // namespace korvane
