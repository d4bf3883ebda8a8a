// The native program's run for the same keys as a web page test types: the
// program's sequence on the headless console, in a directory of its own, so
// the test can compare the page's download with the file written here and
// the page's last screen with this one.
//
//   korvane_web_native_run <keys-file> <directory>
//
// The keys file holds one key a line: Enter, ArrowUp, ArrowDown, Escape,
// Backspace, or "text:" and characters (UTF-8) typed one by one. Prints the
// last screen's 25 rows (UTF-8) and then "exit <code>".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "console/cp437.h"
#include "console/pc_keys.h"
#include "headless/headless_device.h"
#include "program/run_on_host.h"

int main(int argc, char** argv) {
  using namespace korvane;
  if (argc != 3) {
    std::cerr << "usage: korvane_web_native_run <keys-file> <directory>\n";
    return 2;
  }
  const std::map<std::string, PcKey> named = {
      {"Enter", PcKey::kEnter}, {"ArrowUp", PcKey::kUp},          {"ArrowDown", PcKey::kDown},
      {"Escape", PcKey::kEsc},  {"Backspace", PcKey::kBackspace},
  };
  // The run's music is of no interest here: no sound card is opened.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  HeadlessDevice device;
  std::ifstream keys(argv[1]);
  if (!keys) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 2;
  }
  for (std::string line; std::getline(keys, line);) {
    if (line.starts_with("text:")) {
      std::string_view text = std::string_view(line).substr(5);
      while (!text.empty()) {
        if (const auto c = TakeUtf8(text)) {
          if (const auto key = PcCharacterKeyEvent(*c, {})) device.Type(*key);
        }
      }
    } else if (const auto found = named.find(line); found != named.end()) {
      device.Type(PcKeyEvent(found->second, {}));
    } else if (!line.empty()) {
      std::cerr << argv[1] << ": no key " << line << "\n";
      return 2;
    }
  }
  if (chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  device.KeepFrames(true);
  const int exit_code = RunOnHost(device);
  const CellGrid& last = device.Frames().back().cells;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string text;
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::uint8_t code = last[static_cast<std::size_t>(row * kScreenColumns + column)].ch;
      text += code == 0 ? std::string_view(" ") : Cp437ToUtf8(code);
    }
    std::cout << text << "\n";
  }
  std::cout << "exit " << exit_code << "\n";
  return 0;
}
