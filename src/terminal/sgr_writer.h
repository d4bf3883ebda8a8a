// The SGRs the renderer writes: each colour value as the colour depth writes
// it, the parameters of a frame's 16 colours made once a frame rather than at
// every cell, and an SGR that sets only the colours not in force already.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "terminal/colour_depth.h"
#include "terminal/escapes.h"

namespace korvane {

// A colour no SGR has set yet: none is known to be in force.
inline constexpr std::uint32_t kUnknownColour = 0xFFFFFFFF;

// Bytes of an SGR of a foreground and a background of these lengths of
// parameters; 0 for a colour it does not set.
constexpr int SgrBytes(int fg_bytes, int bg_bytes) {
  if (fg_bytes == 0 && bg_bytes == 0) return 0;
  return static_cast<int>(escape::kCsi.size()) + fg_bytes + (fg_bytes > 0 && bg_bytes > 0 ? 1 : 0) +
         bg_bytes + 1;
}

class SgrWriter {
 public:
  // The frame's 16 text colours, as the values the mode writes.
  void SetColours(ColourMode mode, const std::array<std::uint32_t, 16>& values);
  std::uint32_t Value(int colour) const { return texts_[static_cast<std::size_t>(colour)].value; }
  // Bytes of a text colour's parameters.
  int Bytes(bool background, int colour) const {
    const ColourText& text = texts_[static_cast<std::size_t>(colour)];
    return static_cast<int>(background ? text.bg.size() : text.fg.size());
  }
  // Appends a colour's SGR parameters: "38;2;r;g;b", "38;5;n", "31", or on
  // the Linux console the bold that picks the palette's bright half too.
  void AppendColour(bool background, std::uint32_t value, std::string& out) const;
  // Appends the SGR that sets fg (where need_fg) and bg over the colours in
  // force, `fg_in_force` and `bg_in_force`, and records them; nothing where
  // they are in force already.
  void AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg, std::uint32_t& fg_in_force,
                 std::uint32_t& bg_in_force, std::string& out) const;

 private:
  void AppendParameters(bool background, std::uint32_t value, std::string& out) const;

  ColourMode mode_ = ColourMode::kTrueColour;
  struct ColourText {
    std::uint32_t value = kUnknownColour;
    std::string fg, bg;
  };
  std::array<ColourText, 16> texts_;
};

}  // namespace korvane
