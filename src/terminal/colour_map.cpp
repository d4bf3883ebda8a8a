/*
 * Turns a colour of the emulated screen into the number an SGR of the current colour mode carries.
 * ColourValue picks the route: true colour packs the channels, the indexed modes search for the
 * palette entry at the smallest squared RGB distance, and the Linux console mode ignores the RGB
 * value and translates the PC colour number alone. That last route gives the right colour only
 * when the console's slots already hold the frame's colours.
 */
#include "terminal/colour_map.h"

#include <algorithm>
#include <array>
#include <limits>

#include "console/vga.h"

namespace korvane {

namespace {

// The 16 standard colours in SGR order, as the VGA shows them: at full
// brightness every text colour maps to its own standard colour.
constexpr std::array<Rgb8, 16> StandardColoursInSgrOrder() {
  const std::array<Rgb8, 16> pc = StandardTextColours();
  std::array<Rgb8, 16> sgr{};
  for (int c = 0; c < 16; ++c) {
    // PcToAnsiColour is a permutation of 0..15, so every slot gets filled; PC colour 1 lands in
    // slot 4 and 9 in 12.
    sgr[static_cast<std::size_t>(PcToAnsiColour(c))] = pc[static_cast<std::size_t>(c)];
  }
  return sgr;
}
constexpr std::array<Rgb8, 16> kStandardColours = StandardColoursInSgrOrder();

// The six intensities of the xterm colour cube.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(Rgb8 a, Rgb8 b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int NearestCubeLevel(int v) {
  // The thresholds are midpoints between levels: 114 gives level 1 (95), while 115, equally far
  // from 95 and 135, goes up to level 2.
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

}  // namespace

int Nearest256(Rgb8 colour) {
  const int r = NearestCubeLevel(colour.r), g = NearestCubeLevel(colour.g),
            b = NearestCubeLevel(colour.b);
  const Rgb8 cube{static_cast<std::uint8_t>(kCubeLevels[r]),
                  static_cast<std::uint8_t>(kCubeLevels[g]),
                  static_cast<std::uint8_t>(kCubeLevels[b])};
  const int average = (colour.r + colour.g + colour.b) / 3;
  const int grey_step = average < 3 ? 0 : std::min((average - 3) / 10, 23);
  int best_grey = grey_step;
  // The step above may be nearer.
  if (grey_step < 23) {
    const auto level = [](int step) {
      const auto v = static_cast<std::uint8_t>(8 + 10 * step);
      return Rgb8{v, v, v};
    };
    if (Distance(colour, level(grey_step + 1)) < Distance(colour, level(grey_step))) {
      best_grey = grey_step + 1;
    }
  }
  const auto grey_value = static_cast<std::uint8_t>(8 + 10 * best_grey);
  const Rgb8 grey{grey_value, grey_value, grey_value};
  // A tie goes to the cube. White is exact there, 16 + 180 + 30 + 5 = 231, whereas the ramp ends
  // at 238.
  if (Distance(colour, grey) < Distance(colour, cube)) return 232 + best_grey;
  return 16 + 36 * r + 6 * g + b;
}

int Nearest16(Rgb8 colour) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const int d = Distance(colour, kStandardColours[static_cast<std::size_t>(i)]);
    // The strict comparison keeps the lowest index among equally near colours.
    if (d < best_distance) best = i, best_distance = d;
  }
  return best;
}

std::uint32_t ColourValue(ColourMode mode, Rgb8 rgb, int pc_colour) {
  switch (mode) {
    case ColourMode::kTrueColour:
      return (static_cast<std::uint32_t>(rgb.r) << 16) | (rgb.g << 8) | rgb.b;
    case ColourMode::kIndexed256:
      return static_cast<std::uint32_t>(Nearest256(rgb));
    case ColourMode::kIndexed16:
      return static_cast<std::uint32_t>(Nearest16(rgb));
    case ColourMode::kLinuxConsole:
      return static_cast<std::uint32_t>(PcToAnsiColour(pc_colour));
  }
  return 0;
}

}  // namespace korvane
