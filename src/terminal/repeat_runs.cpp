#include "terminal/repeat_runs.h"

#include <charconv>
#include <string_view>

#include "terminal/escapes.h"

namespace korvane {

namespace {

// The length of what starts at `at`: a whole ESC sequence, one control
// byte, or one UTF-8 character; and whether it is a character.
struct Item {
  std::size_t length = 1;
  bool character = false;
};

Item ItemAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead == 0x1B) {
    if (at + 1 < bytes.size() && bytes[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) < 0x40 ||
                                    static_cast<unsigned char>(bytes[end]) > 0x7E)) {
        ++end;
      }
      return Item{std::min(end + 1, bytes.size()) - at, false};
    }
    return Item{std::min<std::size_t>(2, bytes.size() - at), false};
  }
  if (lead < 0x20 || lead == 0x7F) return Item{1, false};
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return Item{std::min(length, bytes.size() - at), true};
}

int Digits(std::size_t value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// Bytes of REP for `more` repeats: CSI, the count unless it is 1, 'b'.
std::size_t RepeatBytes(std::size_t more) {
  return more == 1 ? 3 : 3 + static_cast<std::size_t>(Digits(more));
}

}  // namespace

void ShortenRepeats(std::string& bytes, std::string& scratch) {
  scratch.clear();
  const std::string_view in = bytes;
  std::size_t at = 0;
  while (at < in.size()) {
    const Item item = ItemAt(in, at);
    const std::string_view first = in.substr(at, item.length);
    scratch += first;
    at += item.length;
    if (!item.character) continue;
    // The same character again, straight after.
    std::size_t more = 0;
    while (at + (more + 1) * first.size() <= in.size() &&
           in.substr(at + more * first.size(), first.size()) == first) {
      ++more;
    }
    if (more > 0 && RepeatBytes(more) < more * first.size()) {
      scratch += escape::kCsi;
      if (more != 1) {
        char text[12];
        scratch.append(text, std::to_chars(text, text + sizeof text, more).ptr);
      }
      scratch += 'b';
    } else {
      scratch += in.substr(at, more * first.size());
    }
    at += more * first.size();
  }
  bytes.swap(scratch);
}

}  // namespace korvane
