// Writes the program's icon (the one its window shows) as a PNG file for
// the desktop's menu entry.
//   window_icon OUTPUT.png
#include <cstdio>

#include "png/png_file.h"
#include "window/window_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_icon OUTPUT.png\n");
    return 2;
  }
  const korvane::PngPicture icon{korvane::kWindowIconSizePx, korvane::kWindowIconSizePx,
                                 korvane::WindowIconPixels(), true};
  if (!korvane::WritePng(icon, argv[1])) {
    std::fprintf(stderr, "window_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
