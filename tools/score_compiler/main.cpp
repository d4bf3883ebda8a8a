// The build's score compiler: turns the score into the module's bytes and
// into a C++ source that holds them as the program's built-in module.
//   score_compiler <score> <module.hsc> [<module.cpp>]

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "score_compiler.h"

namespace {

bool WriteModule(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteSource(const std::string& path, const std::string& score_path,
                 const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::trunc);
  out << "// Generated from " << score_path
      << " by the score compiler. Do not edit.\n"
         "#include \"music/music.h\"\n\n"
         "namespace korvane {\n\n"
         "namespace {\n\n"
         "constexpr std::uint8_t kBuiltInModule[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[i]);
    out << hex;
  }
  out << "\n};\n\n"
         "}  // namespace\n\n"
         "std::span<const std::uint8_t> BuiltInModule() { return kBuiltInModule; }\n\n"
         "}  // namespace korvane\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: score_compiler <score> <module.hsc> [<module.cpp>]\n";
    return 2;
  }
  const std::string score_path = argv[1];
  std::ifstream in(score_path);
  if (!in) {
    std::cerr << score_path << ": cannot read the score\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const auto bytes = korvane::score::CompileScore(text.str());
    if (!WriteModule(argv[2], bytes)) {
      std::cerr << argv[2] << ": cannot write the module\n";
      return 1;
    }
    if (argc == 4 && !WriteSource(argv[3], score_path, bytes)) {
      std::cerr << argv[3] << ": cannot write the source\n";
      return 1;
    }
  } catch (const korvane::score::ScoreError& error) {
    std::cerr << score_path << ":" << error.Line() << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
