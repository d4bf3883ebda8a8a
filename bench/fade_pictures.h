// The pictures the renderer's benchmarks fade, and the steps of the fade:
// the intro and title screens as the program draws them, and a dense
// synthetic screen of every code in changing attributes. A fade is 75 steps
// out from full colour to black and 75 back in, each one step away from the
// one before.
#pragma once

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/vga.h"
#include "headless/headless_device.h"
#include "screens/intro.h"
#include "screens/title.h"

namespace korvane::bench {

struct Screen {
  CellGrid cells{};
  AttributePalette palette = StandardAttributePalette();
};

inline Screen Drawn(void (*draw)()) {
  HeadlessDevice device;
  ConsoleSession session(device);
  ClearScreen();
  draw();
  return Screen{TheConsole().Screen().Cells()};
}

// Every code in changing attributes: the worst case for runs.
inline Screen Dense() {
  Screen screen;
  for (std::size_t i = 0; i < screen.cells.size(); ++i) {
    screen.cells[i] =
        Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>((i / 3) & 0x7F)};
  }
  return screen;
}

inline constexpr int kScreenCount = 3;
inline constexpr const char* kScreenNames[kScreenCount] = {"intro", "title", "dense"};

inline const Screen& ScreenNamed(int which) {
  static const Screen intro = Drawn(DrawIntroScreen);
  static const Screen title = Drawn(DrawTitleScreen);
  static const Screen dense = Dense();
  return which == 0 ? intro : which == 1 ? title : dense;
}

inline DacTable FadeStep(int step) {  // 0: full colour, 63 and on: black
  DacTable dac = StandardDac();
  for (DacColor& c : dac) {
    c.r = static_cast<std::uint8_t>(std::max(0, c.r - step));
    c.g = static_cast<std::uint8_t>(std::max(0, c.g - step));
    c.b = static_cast<std::uint8_t>(std::max(0, c.b - step));
  }
  return dac;
}

// The 150 steps of a fade out and back in; the picture is first drawn in
// the last of them.
inline std::vector<DacTable> FadeSteps() {
  std::vector<DacTable> steps;
  for (int step = 1; step <= 75; ++step) steps.push_back(FadeStep(step));
  for (int step = 74; step >= 0; --step) steps.push_back(FadeStep(step));
  return steps;
}

}  // namespace korvane::bench
