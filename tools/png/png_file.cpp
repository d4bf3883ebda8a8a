/*
 * Turns packed pixels into scanlines, deflates them with zlib and wraps the result in PNG chunks.
 * WritePng builds the whole file in memory and opens the path only at the end, so a failed
 * compression leaves an existing file untouched. Its three chunks go through AppendChunk, which
 * uses AppendBigEndian for the length and the checksum.
 */
#include "png/png_file.h"

#include <zlib.h>

#include <cstdio>
#include <string_view>

namespace korvane {

namespace {

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The length counts the data alone, while the checksum covers type and data, so these two are
// joined first. Empty data still makes a full chunk of 12 bytes.
void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::string body(type);
  body += data;
  out += body;
  AppendBigEndian(out,
                  static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                   static_cast<uInt>(body.size()))));
}

}  // namespace

bool WritePng(const PngPicture& picture, const std::string& path) {
  const int channels = picture.alpha ? 4 : 3;
  std::string raw;
  raw.reserve(static_cast<std::size_t>(picture.height) *
              (1 + static_cast<std::size_t>(picture.width) * channels));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < picture.width; ++x) {
      // The casts keep the low byte of each shift: 0xFF336699 gives 33 66 99, then FF if alpha is
      // on.
      const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      raw.push_back(static_cast<char>(p >> 16));
      raw.push_back(static_cast<char>(p >> 8));
      raw.push_back(static_cast<char>(p));
      if (picture.alpha) raw.push_back(static_cast<char>(p >> 24));
    }
  }
  // compressBound gives the worst case; compress2 replaces it with the real length, to which the
  // buffer is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);

  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(picture.width));
  AppendBigEndian(header, static_cast<std::uint32_t>(picture.height));
  header.push_back(8);                                         // bits per channel
  header.push_back(static_cast<char>(picture.alpha ? 6 : 2));  // RGBA or RGB
  header.append(3, '\0');  // deflate, adaptive filtering, no interlace

  std::string file("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(file, "IHDR", header);
  AppendChunk(file, "IDAT", packed);
  AppendChunk(file, "IEND", {});

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // fclose comes first so the file is closed even after a short write, and a failed final flush
  // counts as failure.
  return std::fclose(out) == 0 && written;
}

}  // namespace korvane
