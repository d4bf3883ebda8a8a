// Writes pictures as PNG files (8-bit RGB or RGBA, no filtering): the
// program's icon at build time, and the window's screenshots in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row-major, 0xAARRGGBB
  bool alpha = false;                 // false: the top byte is ignored
};

// False when the file cannot be written.
bool WritePng(const PngPicture& picture, const std::string& path);

}  // namespace korvane
