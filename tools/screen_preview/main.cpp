// Shows one of the finished screens in the terminal it runs in, as the
// drawing procedures leave it on the console, in the standard VGA colours,
// then waits: a way to look at a screen (and take its picture) without going
// through a run.
//
//   korvane_screen_preview intro|title|form-ansi|form-ascii|form-vga|form-musician|boards [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless_device.h"
#include "screens_by_name.h"

namespace {

using Screen = korvane::NamedScreen;
constexpr const auto& kScreens = korvane::kNamedScreens;

// The standard text-mode colours as a VGA shows them.
constexpr unsigned kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::string Colour(int selector, unsigned rgb) {
  return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16) + ";" +
         std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
}

}  // namespace

int main(int argc, char** argv) {
  const Screen* screen = nullptr;
  for (const Screen& candidate : kScreens)
    if (argc >= 2 && candidate.name == argv[1]) screen = &candidate;
  if (screen == nullptr) {
    std::cerr << "usage: korvane_screen_preview "
                 "intro|title|form-ansi|form-ascii|form-vga|form-musician|boards [seconds]\n";
    return 2;
  }
  korvane::HeadlessDevice device;
  korvane::ConsoleSession session(device);
  korvane::TextAttr = 0x07;
  korvane::ClearScreen();  // as the screen change does before every drawing
  screen->draw();

  std::string out = "\x1b[?25l\x1b[2J";
  for (int row = 1; row <= korvane::kScreenRows; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H";
    int attr = -1;
    for (int column = 1; column <= korvane::kScreenColumns; ++column) {
      const korvane::Cell& cell = device.CellAt(column, row);
      if (cell.attr != attr) {
        attr = cell.attr;
        out += Colour(38, kRgb[attr & 0x0F]) + Colour(48, kRgb[(attr >> 4) & 0x07]);
      }
      out += korvane::Cp437ToUtf8(cell.ch);
    }
  }
  out += "\x1b[0m";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  const int seconds = argc >= 3 ? std::atoi(argv[2]) : 0;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::fputs("\x1b[?25h\n", stdout);
  return 0;
}
