// The seam between the emulated PC and its host. The console hands a Device a
// frame whenever the program lets time pass, and asks it for keys and the
// time; everything about the real terminal lives behind this interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kDacEntries = 256;

// Milliseconds on the device's monotonic clock.
using TimeMs = std::int64_t;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using CellGrid = std::array<Cell, kScreenColumns * kScreenRows>;

// The place of the cell at `column`, `row` (1-based) in a CellGrid: row by row.
constexpr std::size_t CellIndex(int column, int row) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

// An attribute byte: the text colour 0..15 in bits 0 to 3, the background
// colour 0..7 in bits 4 to 6, blinking in bit 7.
constexpr int TextColourOf(std::uint8_t attr) {
  return attr & 0x0F;
}
constexpr int BackgroundOf(std::uint8_t attr) {
  return (attr >> 4) & 0x07;
}
constexpr bool BlinksOf(std::uint8_t attr) {
  return (attr & 0x80) != 0;
}

// A glyph of the VGA font that sets no pixel (NUL, the blank, 0xFF): its
// cell shows the background colour alone, whatever its text colour.
constexpr bool IsBlankGlyph(std::uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// One DAC colour register: six-bit components, 0..63.
struct DacColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const DacColor&, const DacColor&) = default;
};

using DacTable = std::array<DacColor, kDacEntries>;
// Text colour 0..15 -> DAC entry.
using AttributePalette = std::array<std::uint8_t, 16>;

// What the display shows at one moment. References stay valid only for the
// duration of Device::Present.
struct Frame {
  const CellGrid& cells;
  const DacTable& dac;
  const AttributePalette& attribute_palette;
  int cursor_column = 1;  // 1-based
  int cursor_row = 1;     // 1-based
  bool cursor_visible = true;
  // Shown by a timed wait (a step of a fade): a device that cannot keep up
  // may show a later frame of the same picture in its place. Every other
  // frame (a key wait, the end) is shown.
  bool step = false;
};

// A frame kept beyond Device::Present: its own copy of everything shown.
struct StoredFrame {
  CellGrid cells{};
  DacTable dac{};
  AttributePalette palette{};
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = false;
  bool step = false;

  StoredFrame() = default;
  explicit StoredFrame(const Frame& frame)
      : cells(frame.cells),
        dac(frame.dac),
        palette(frame.attribute_palette),
        cursor_column(frame.cursor_column),
        cursor_row(frame.cursor_row),
        cursor_visible(frame.cursor_visible),
        step(frame.step) {}

  Frame View() const {
    return Frame{cells, dac, palette, cursor_column, cursor_row, cursor_visible, step};
  }
  // The frame would show exactly this.
  bool Shows(const Frame& frame) const {
    return cells == frame.cells && dac == frame.dac && palette == frame.attribute_palette &&
           cursor_column == frame.cursor_column && cursor_row == frame.cursor_row &&
           cursor_visible == frame.cursor_visible;
  }
};

// A key as the PC keyboard's extended read reports it. `is_break` marks
// Ctrl+Break, which the console turns into its own handling.
struct KeyEvent {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
  bool is_break = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Ctrl+Break as a key event.
inline constexpr KeyEvent kBreakKey{0, 0, true};

class Console;

// Thrown by a device's constructor when the program cannot run on it here;
// `message` is the one line for stderr.
struct StartupRefused {
  std::string message;
};

class Device {
 public:
  virtual ~Device() = default;

  // Called once when a console starts on this device.
  virtual void Attach(Console& /*console*/) {}
  // Shows the frame. Never fails: a host that cannot show it drops it.
  virtual void Present(const Frame& frame) = 0;
  // Waits for the next key until `deadline` (forever when empty). Returns
  // nothing when the deadline passed first.
  virtual std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) = 0;
  virtual TimeMs Now() = 0;
  virtual void Beep() = 0;
};

}  // namespace korvane
