// How the position menu's four item lines look, from the first dot to the
// last: the expected drawings shared by the menu's unit and end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace korvane::testing_support {

struct ItemLook {
  int row;
  int first_column;
  std::string text;
  std::string highlighted;  // foreground per character, hexadecimal
  std::string plain;
};

// Indexed by item number - 1.
const std::vector<ItemLook> kMenuItems = {
    {10, 11, "....... ansi .......", "55DDFFFF5D7FFFFFDD55", "8877FFFF87FFFFFF7788"},
    {12, 11, "....... ascii .......", "55DDFFFF5D7FFFFFFDD55", "8877FFFF87FFFFFFF7788"},
    {14, 11, "....... vga .......", "55DDFFFF5D7FFFFDD55", "8877FFFF87FFFFF7788"},
    {16, 10, "....... musician .......", "55DDFFFF5D7FFFFFFFFFDD55", "8877FFFF87FFFFFFFFFF7788"},
};

}  // namespace korvane::testing_support
