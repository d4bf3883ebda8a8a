#include "terminal/repeat_runs.h"

#include <charconv>

#include "terminal/escapes.h"

namespace korvane {

namespace {

int Digits(std::size_t value) {
  return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// Bytes of REP for `more` repeats: CSI, the count unless it is 1, 'b'.
std::size_t RepeatBytes(std::size_t more) {
  return escape::kCsi.size() + 1 + (more == 1 ? 0 : static_cast<std::size_t>(Digits(more)));
}

}  // namespace

void GlyphRuns::Append(std::string_view glyph, std::string& out) {
  if (repeat_ && count_ > 0 && out.size() == end_ && glyph == glyph_) {
    out += glyph;
    end_ = out.size();
    ++count_;
    return;
  }
  Finish(out);
  start_ = out.size();
  out += glyph;
  end_ = out.size();
  glyph_ = glyph;
  count_ = 1;
}

void GlyphRuns::Finish(std::string& out) {
  const std::size_t count = count_;
  count_ = 0;
  if (!repeat_ || count < 2) return;
  const std::size_t more = count - 1;
  if (RepeatBytes(more) >= more * glyph_.size()) return;
  std::string repeat(escape::kCsi);
  if (more != 1) {
    char text[12];
    repeat.append(text, std::to_chars(text, text + sizeof text, more).ptr);
  }
  repeat += 'b';
  out.replace(start_ + glyph_.size(), more * glyph_.size(), repeat);
}

}  // namespace korvane
