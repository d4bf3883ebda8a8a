// Shows one of the finished screens in the terminal it runs in, as the
// drawing procedures leave it on the console, in the standard VGA colours,
// drawn by the terminal's own renderer, then waits: a way to look at a screen
// (and take its picture) without going through a run.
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
#include "headless/headless_device.h"
#include "screens_by_name.h"
#include "terminal/escapes.h"
#include "terminal/renderer.h"

namespace {

using Screen = korvane::NamedScreen;
constexpr const auto& kScreens = korvane::kNamedScreens;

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

  // The renderer in 24-bit colour, on the console's own DAC: the screen as
  // the program sends it to a terminal, in full.
  const korvane::Console& console = korvane::TheConsole();
  std::string out =
      std::string(korvane::escape::kCursorHide) + std::string(korvane::escape::kClearScreen);
  korvane::Renderer renderer(korvane::TerminalAbilitiesOf(korvane::ColourMode::kTrueColour));
  renderer.Render(korvane::Frame{console.Screen().Cells(), console.Video().Dac(),
                                 console.Video().Attributes(), 1, 1, false},
                  out);
  out += korvane::escape::kSgrReset;
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  const int seconds = argc >= 3 ? std::atoi(argv[2]) : 0;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::fputs((std::string(korvane::escape::kCursorShow) + "\n").c_str(), stdout);
  return 0;
}
