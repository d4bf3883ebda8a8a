// The program a benchmark runs: the one built beside it, or another build of
// it given as --program=PATH (or --program PATH), so the same benchmark runs
// two builds side by side (a relative PATH is taken from the current
// directory). The option is taken out of the arguments before Google
// Benchmark reads them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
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
  // Each run starts in a directory of its own.
  return std::filesystem::absolute(program).string();
}

// A benchmark's main: `program` set from --program, then Google Benchmark
// on the rest of the arguments, with the program named in its context.
inline int RunProgramBenchmarks(int argc, char** argv, std::string& program) {
  program = TakeProgramOption(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("program", program);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace korvane::e2e
