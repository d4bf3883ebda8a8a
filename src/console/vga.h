// The VGA side of the console: the 256-entry DAC behind its three ports
// (0x3C7 read index, 0x3C8 write index, 0x3C9 data, red-green-blue with
// auto-increment) and the attribute palette that maps text colours to it.
#pragma once

#include <cstdint>
#include <vector>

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
DacTable StandardDac();
// Text colours 0..15 -> DAC entries 0, 1, 2, 3, 4, 5, 20, 7, 56..63.
AttributePalette StandardAttributePalette();

class Vga {
 public:
  Vga();

  void Out(std::uint16_t port, std::uint8_t value);
  std::uint8_t In(std::uint16_t port);

  const DacTable& Dac() const { return dac_; }
  const AttributePalette& Attributes() const { return attributes_; }

  void SetPortLogging(bool on) { logging_ = on; }
  const std::vector<PortAccess>& PortLog() const { return log_; }
  void ClearPortLog() { log_.clear(); }

 private:
  static std::uint8_t& Component(DacColor& color, int which);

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
