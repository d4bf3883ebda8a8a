// Build step: reads the VGA 8 x 16 console font and writes the C++ source of
// the window device's glyph table, indexed by CP437 code. A font that lacks
// any of the 256 glyphs fails the build, naming the codes.
//
//   vga_font_compiler FONT.psf[.gz] OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "vga_font_compiler/psf_font.h"

namespace {

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

void WriteSource(const korvane::Cp437Font& font, const std::string& font_path, std::ostream& out) {
  out << "// Generated from " << font_path << " by vga_font_compiler; do not edit.\n"
      << "#include \"text_mode/vga_font.h\"\n\nnamespace korvane {\n\n"
      << "const std::array<GlyphBits, 256>& VgaFont() {\n"
      << "  static constexpr std::array<GlyphBits, 256> kFont = {{\n";
  for (int code = 0; code < 256; ++code) {
    out << "      {{";
    for (int line = 0; line < korvane::kPsfGlyphHeight; ++line) {
      out << (line ? ", " : "") << Hex(font.glyphs[code][line]);
    }
    out << "}},  // " << Hex(code) << "\n";
  }
  out << "  }};\n  return kFont;\n}\n\n}  // namespace korvane\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vga_font_compiler FONT.psf[.gz] OUTPUT.cpp\n";
    return 2;
  }
  try {
    const korvane::Cp437Font font = korvane::ReadCp437Font(argv[1]);
    if (!font.missing.empty()) {
      std::cerr << argv[1] << ": the font has no glyph for " << font.missing.size()
                << " of the 256 CP437 characters:";
      for (int code : font.missing) std::cerr << ' ' << Hex(code);
      std::cerr << "\n";
      return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    WriteSource(font, argv[1], out);
    if (!out.flush()) throw std::runtime_error(std::string(argv[2]) + ": cannot be written");
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
