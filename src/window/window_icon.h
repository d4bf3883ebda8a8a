// The program's icon, drawn the way its screens are: "kv" in the text mode's
// light magenta from the VGA font, on black. The window shows it, and the
// build writes it out as the icon the desktop's menu entry uses.
#pragma once

#include <cstdint>
#include <vector>

namespace korvane {

inline constexpr int kWindowIconSizePx = 64;

// Row-major, kWindowIconSizePx square, each 0xAARRGGBB.
std::vector<std::uint32_t> WindowIconPixels();

}  // namespace korvane
