/*
 * Turns a console font file into 256 glyph bitmaps indexed by CP437 code. The whole file is loaded
 * first, its header is then reduced to one layout that serves both PSF versions, and the Unicode
 * table becomes a map from character to glyph index. Each CP437 code is translated to Unicode and
 * looked up in that map, and its rows are copied out. The layout checks must come before the
 * copying, which indexes the bytes without further tests.
 */
#include "vga_font_compiler/psf_font.h"

#include <zlib.h>

#include <map>
#include <stdexcept>

#include "console/cp437.h"

namespace korvane {

namespace {

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  // gzread passes an uncompressed file through unchanged.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error(path + ": cannot be opened");
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk{};
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  // The result is kept so that the file is closed before the throw; a negative count means an
  // error, zero the end of the data.
  const bool failed = got < 0;
  gzclose(file);
  if (failed) throw std::runtime_error(path + ": cannot be read (broken gzip data)");
  return bytes;
}

// Little-endian read without a bounds check: the caller must know that four bytes exist at the
// offset. The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an
// int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct Layout {
  std::size_t glyph_offset = 0;
  std::size_t glyph_count = 0;
  std::size_t glyph_bytes = 0;
  // Stays at 8 for PSF1, whose header gives only a height.
  std::size_t width = 8;
  std::size_t height = 0;
  std::size_t table_offset = 0;  // 0: no Unicode table
  bool utf8_table = false;
};

Layout ReadLayout(const std::vector<std::uint8_t>& b, const std::string& path) {
  Layout layout;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const std::uint8_t mode = b[2];
    layout.glyph_offset = 4;
    layout.glyph_count = (mode & 0x01) ? 512 : 256;
    layout.height = layout.glyph_bytes = b[3];
    // The table follows the glyphs directly: 256 glyphs of 16 bytes put it at 4 + 4096 = 4100.
    if (mode & 0x06) layout.table_offset = 4 + layout.glyph_count * layout.glyph_bytes;
  } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572) {
    layout.glyph_offset = Le32(b, 8);
    layout.glyph_count = Le32(b, 16);
    layout.glyph_bytes = Le32(b, 20);
    layout.height = Le32(b, 24);
    layout.width = Le32(b, 28);
    if (Le32(b, 12) & 0x01)
      layout.table_offset = layout.glyph_offset + layout.glyph_count * layout.glyph_bytes;
    layout.utf8_table = true;
  } else {
    throw std::runtime_error(path + ": not a PSF console font");
  }
  if (layout.width != 8 || layout.height != kPsfGlyphHeight ||
      layout.glyph_bytes != kPsfGlyphHeight) {
    throw std::runtime_error(path + ": glyphs are " + std::to_string(layout.width) + " x " +
                             std::to_string(layout.height) + ", not 8 x 16");
  }
  if (layout.glyph_offset + layout.glyph_count * layout.glyph_bytes > b.size()) {
    throw std::runtime_error(path + ": the glyphs run past the end of the file");
  }
  if (layout.table_offset == 0) throw std::runtime_error(path + ": the font has no Unicode table");
  return layout;
}

// One UTF-8 sequence of the PSF2 table; 0 where the bytes are not UTF-8.
char32_t NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
  const std::uint8_t lead = b[at++];
  int extra = lead < 0x80         ? 0
              : (lead >> 5) == 6  ? 1
              : (lead >> 4) == 14 ? 2
              : (lead >> 3) == 30 ? 3
                                  : -1;
  if (extra < 0) return 0;
  // Strips the length bits from the lead byte. For E2 96 88, extra is 2 and the mask 0x0F, leaving
  // 2; the two following bytes add six bits each, giving 0x2588.
  char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0 && at < b.size(); --extra) value = (value << 6) | (b[at++] & 0x3F);
  return value;
}

// Unicode character -> glyph index. Only single characters count; the
// sequences after a PSF "start of sequence" mark are combinations.
std::map<char32_t, std::size_t> ReadUnicodeTable(const std::vector<std::uint8_t>& b,
                                                 const Layout& layout) {
  std::map<char32_t, std::size_t> glyph_of;
  std::size_t at = layout.table_offset;
  // A table that starts at the end of the file yields an empty map, so the codes end up as missing
  // rather than as an error here.
  for (std::size_t glyph = 0; glyph < layout.glyph_count && at < b.size(); ++glyph) {
    bool in_sequence = false;
    while (at < b.size()) {
      char32_t value = 0;
      if (layout.utf8_table) {
        // The marks are tested before decoding, since 0xFF and 0xFE never occur in UTF-8.
        if (b[at] == 0xFF) {
          ++at;
          break;
        }
        if (b[at] == 0xFE) {
          ++at;
          in_sequence = true;
          continue;
        }
        value = NextUtf8(b, at);
      } else {
        if (at + 1 >= b.size()) {
          at = b.size();
          break;
        }
        value = b[at] | (b[at + 1] << 8);
        at += 2;
        if (value == 0xFFFF) break;
        if (value == 0xFFFE) {
          in_sequence = true;
          continue;
        }
      }
      // emplace keeps the first entry, so a character listed under several glyphs stays with the
      // lowest index.
      if (!in_sequence) glyph_of.emplace(value, glyph);
    }
  }
  return glyph_of;
}

}  // namespace

Cp437Font ReadCp437Font(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWhole(path);
  const Layout layout = ReadLayout(bytes, path);
  const std::map<char32_t, std::size_t> glyph_of = ReadUnicodeTable(bytes, layout);
  Cp437Font font;
  for (int code = 0; code < 256; ++code) {
    // The PC shows 0x00 as a blank, like the space.
    const char32_t wanted = code == 0 ? U' ' : Cp437ToUnicode(static_cast<std::uint8_t>(code));
    const auto found = glyph_of.find(wanted);
    if (found == glyph_of.end()) {
      font.missing.push_back(code);
      continue;
    }
    // The index is below glyph_count, so ReadLayout's size check covers all 16 rows read here.
    const std::size_t at = layout.glyph_offset + found->second * layout.glyph_bytes;
    for (int line = 0; line < kPsfGlyphHeight; ++line) font.glyphs[code][line] = bytes[at + line];
  }
  return font;
}

}  // namespace korvane
