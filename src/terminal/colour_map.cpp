#include "terminal/colour_map.h"

#include <algorithm>
#include <limits>

namespace korvane {

namespace {

// The 16 standard colours in SGR order, as the VGA shows them: at full
// brightness every text colour maps to its own standard colour.
constexpr Rgb8 kStandardColors[16] = {
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The six intensities of the xterm colour cube.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(Rgb8 a, Rgb8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int NearestCubeLevel(int v) {
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

}  // namespace

int Nearest256(Rgb8 color) {
  const int r = NearestCubeLevel(color.r), g = NearestCubeLevel(color.g),
            b = NearestCubeLevel(color.b);
  const Rgb8 cube{static_cast<std::uint8_t>(kCubeLevels[r]),
                  static_cast<std::uint8_t>(kCubeLevels[g]),
                  static_cast<std::uint8_t>(kCubeLevels[b])};
  const int average = (color.r + color.g + color.b) / 3;
  const int grey_step = average < 3 ? 0 : std::min((average - 3) / 10, 23);
  int best_grey = grey_step;
  // The step above may be nearer.
  if (grey_step < 23) {
    const auto level = [](int step) {
      const auto v = static_cast<std::uint8_t>(8 + 10 * step);
      return Rgb8{v, v, v};
    };
    if (Distance(color, level(grey_step + 1)) < Distance(color, level(grey_step))) {
      best_grey = grey_step + 1;
    }
  }
  const auto grey_value = static_cast<std::uint8_t>(8 + 10 * best_grey);
  const Rgb8 grey{grey_value, grey_value, grey_value};
  if (Distance(color, grey) < Distance(color, cube)) return 232 + best_grey;
  return 16 + 36 * r + 6 * g + b;
}

int Nearest16(Rgb8 color) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = Distance(color, kStandardColors[i]);
    if (d < best_distance) best = i, best_distance = d;
  }
  return best;
}

int PcToAnsiColor(int pc_color) {
  return kPcToAnsi[pc_color & 7] + (pc_color & 8);
}

std::uint32_t ColorValue(ColorMode mode, Rgb8 rgb, int pc_color) {
  switch (mode) {
    case ColorMode::kTrueColor:
      return (static_cast<std::uint32_t>(rgb.r) << 16) | (rgb.g << 8) | rgb.b;
    case ColorMode::kIndexed256:
      return static_cast<std::uint32_t>(Nearest256(rgb));
    case ColorMode::kIndexed16:
      return static_cast<std::uint32_t>(Nearest16(rgb));
    case ColorMode::kLinuxConsole:
      return static_cast<std::uint32_t>(PcToAnsiColor(pc_color));
  }
  return 0;
}

}  // namespace korvane
