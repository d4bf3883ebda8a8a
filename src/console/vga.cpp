/*
 * Models the DAC ports with separate indexes and component counters for reading and writing, so
 * one sequence does not disturb the other.
 */
#include "console/vga.h"

namespace korvane {

Vga::Vga() : dac_(StandardDac()), attributes_(StandardAttributePalette()) {}

std::uint8_t& Vga::Component(DacColor& color, int which) {
  return which == 0 ? color.r : which == 1 ? color.g : color.b;
}

void Vga::SetIndex(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kDacReadIndexPort:
      read_index_ = value;
      // A new index restarts at red, even if the previous entry was only partly read.
      read_component_ = 0;
      last_index_was_read_ = true;
      break;
    case kDacWriteIndexPort:
      write_index_ = value;
      write_component_ = 0;
      last_index_was_read_ = false;
      break;
    default:
      break;
  }
}

std::uint8_t Vga::In(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  switch (port) {
    case kDacReadIndexPort:  // DAC state: 3 after a read index, 0 after a write index
      value = last_index_was_read_ ? 3 : 0;
      break;
    case kDacWriteIndexPort:
      value = write_index_;
      break;
    case kDacDataPort:
      value = Component(dac_[read_index_], read_component_);
      if (++read_component_ == 3) {
        read_component_ = 0;
        // The 8-bit index wraps from 255 to 0, so it stays within the table.
        ++read_index_;
      }
      break;
    default:
      break;
  }
  // Logged after the switch, when the value is known; an unhandled port logs 0xFF.
  if (logging_) log_.push_back({port, value, false});
  return value;
}

}  // namespace korvane
