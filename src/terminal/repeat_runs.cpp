#include "terminal/repeat_runs.h"

#include "terminal/cursor_moves.h"

namespace korvane {

void GlyphRuns::Finish(std::string& out) {
  const std::size_t count = count_;
  count_ = 0;
  if (!repeat_ || count < 2) return;
  const std::size_t more = count - 1;
  // REP: CSI, the count of repeats unless it is 1, 'b'.
  const auto repeats = static_cast<int>(more);
  if (static_cast<std::size_t>(CsiCount(nullptr, repeats, 'b')) >= more * glyph_.size()) return;
  std::string repeat;
  CsiCount(&repeat, repeats, 'b');
  out.replace(start_ + glyph_.size(), more * glyph_.size(), repeat);
}

}  // namespace korvane
