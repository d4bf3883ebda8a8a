// The program a benchmark runs: the one built beside it, or another build of
// it given as --program=PATH (or --program PATH), so the same benchmark runs
// two builds side by side. The option is taken out of the arguments before
// Google Benchmark reads them.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace korvane::e2e {

inline std::string TakeProgramOption(int& argc, char** argv) {
  std::string program = KORVANE_BINARY;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--program=")) {
      program = arg.substr(std::strlen("--program="));
    } else if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return program;
}

}  // namespace korvane::e2e
