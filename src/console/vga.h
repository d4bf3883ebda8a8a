// The VGA side of the console: the 256-entry DAC behind its three ports
// (0x3C7 read index, 0x3C8 write index, 0x3C9 data, red-green-blue with
// auto-increment) and the attribute palette that maps text colours to it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/dac_rgb.h"
#include "console/device.h"

namespace korvane {

inline constexpr std::uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

struct PortAccess {
  std::uint16_t port = 0;
  std::uint8_t value = 0;
  bool is_write = false;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// The DAC as the BIOS leaves it in the 80 x 25 colour text mode: the 64 EGA
// colours (rgbRGB bits, 2/3 and 1/3 intensity), repeated over all four blocks.
constexpr DacTable StandardDac() {
  DacTable dac{};
  for (int i = 0; i < kDacEntries; ++i) {
    const int bits = i & 0x3F;
    auto level = [bits](int primary_bit, int secondary_bit) {
      return static_cast<std::uint8_t>(((bits >> primary_bit) & 1) * 42 +
                                       ((bits >> secondary_bit) & 1) * 21);
    };
    dac[static_cast<std::size_t>(i)] = DacColor{level(2, 5), level(1, 4), level(0, 3)};
  }
  return dac;
}
// Text colours 0..15 -> DAC entries 0, 1, 2, 3, 4, 5, 20, 7, 56..63.
constexpr AttributePalette StandardAttributePalette() {
  return {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
}
// The 16 standard text colours (0 black, 1 blue, ... 15 white) as a display
// shows them with the standard DAC: 0x00, 0x55, 0xAA and 0xFF intensities.
constexpr std::array<Rgb8, 16> StandardTextColours() {
  const DacTable dac = StandardDac();
  const AttributePalette attributes = StandardAttributePalette();
  std::array<Rgb8, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = ToRgb8(dac[attributes[i]]);
  return colours;
}

class Vga {
 public:
  Vga();

  // Inline, for the data port's sake: a fade step writes 768 components
  // and 256 indexes through it.
  void Out(std::uint16_t port, std::uint8_t value) {
    if (logging_) log_.push_back({port, value, true});
    if (port != kDacDataPort) {
      SetIndex(port, value);
      return;
    }
    DacColor& color = dac_[write_index_];
    const auto component = static_cast<std::uint8_t>(value & 0x3F);
    if (write_component_ == 0) {
      color.r = component;
    } else if (write_component_ == 1) {
      color.g = component;
    } else {
      color.b = component;
    }
    if (++write_component_ == 3) {
      write_component_ = 0;
      ++write_index_;  // wraps at 256
    }
  }
  std::uint8_t In(std::uint16_t port);

  const DacTable& Dac() const { return dac_; }
  const AttributePalette& Attributes() const { return attributes_; }

  void SetPortLogging(bool on) { logging_ = on; }
  const std::vector<PortAccess>& PortLog() const { return log_; }
  void ClearPortLog() { log_.clear(); }

 private:
  static std::uint8_t& Component(DacColor& color, int which);
  // The writes to the other ports than the data port.
  void SetIndex(std::uint16_t port, std::uint8_t value);

  DacTable dac_;
  AttributePalette attributes_;
  std::uint8_t read_index_ = 0;
  std::uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
  bool last_index_was_read_ = false;
  bool logging_ = false;
  std::vector<PortAccess> log_;
};

}  // namespace korvane
