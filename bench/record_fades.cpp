// Writes the frames the renderer benchmark fades, for replay_fades: each
// picture's cells and attribute palette, then the DAC of each frame in the
// order they are shown (the picture drawn afresh, then a fade out and in).
// Usage: record_fades FILE
//
// The file: "KVFADES1", then per picture its name (one length byte and the
// bytes), 4000 cells of glyph and attribute, 16 palette entries, a frame
// count (4 bytes, little-endian) and 768 DAC bytes per frame.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fade_pictures.h"

namespace korvane::bench {
namespace {

void WriteCount(std::ofstream& out, std::uint32_t count) {
  for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>((count >> shift) & 0xFF));
}

void WritePicture(std::ofstream& out, const char* name, const Screen& screen) {
  const std::string text = name;
  out.put(static_cast<char>(text.size()));
  out << text;
  for (const Cell& cell : screen.cells) {
    out.put(static_cast<char>(cell.ch));
    out.put(static_cast<char>(cell.attr));
  }
  for (const std::uint8_t entry : screen.palette) out.put(static_cast<char>(entry));
  std::vector<DacTable> frames = FadeSteps();
  frames.insert(frames.begin(), frames.back());
  WriteCount(out, static_cast<std::uint32_t>(frames.size()));
  for (const DacTable& dac : frames) {
    for (const DacColor& c : dac) {
      out.put(static_cast<char>(c.r));
      out.put(static_cast<char>(c.g));
      out.put(static_cast<char>(c.b));
    }
  }
}

}  // namespace
}  // namespace korvane::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_fades FILE\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "KVFADES1";
  for (int which = 0; which < korvane::bench::kScreenCount; ++which) {
    korvane::bench::WritePicture(out, korvane::bench::kScreenNames[which],
                                 korvane::bench::ScreenNamed(which));
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "record_fades: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
