// A DAC colour as the eight-bit intensities a display shows: the VGA's six-bit
// components widened with their top bits repeated, so 63 is exactly 255.
#pragma once

#include <cstdint>

#include "console/device.h"

namespace korvane {

// A DAC component, 0..63, as an 8-bit intensity.
constexpr std::uint8_t DacTo8Bit(std::uint8_t v) {
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

constexpr Rgb8 ToRgb8(const DacColor& color) {
  return Rgb8{DacTo8Bit(color.r & 63), DacTo8Bit(color.g & 63), DacTo8Bit(color.b & 63)};
}

}  // namespace korvane
