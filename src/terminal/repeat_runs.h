// Runs of one glyph written as the glyph and a REP (CSI n b: print the
// character before it n more times) where that is shorter, for a terminal
// known to repeat. The renderer writes its glyphs through this as it writes
// them: only glyphs written one straight after another are a run, so
// anything else written between (a move, an SGR) ends it and each REP
// follows the very character it repeats.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

class GlyphRuns {
 public:
  // Starts the glyphs of new output; `repeat`: whether runs are shortened.
  void Start(bool repeat) {
    repeat_ = repeat;
    count_ = 0;
  }
  // Appends a glyph (its UTF-8 bytes, which must outlive the run) to `out`.
  // Always inlined into the loops that write cells: a call per glyph costs
  // more than most appends.
  [[gnu::always_inline]] void Append(std::string_view glyph, std::string& out) {
    // Written for every cell: the common cases first, and glyphs compared
    // byte by byte only where their first bytes agree.
    if (repeat_ && count_ > 0 && out.size() == end_ && glyph.size() == glyph_.size() &&
        !glyph.empty() && glyph[0] == glyph_[0] && glyph == glyph_) {
      out.append(glyph.data(), glyph.size());
      end_ = out.size();
      ++count_;
      return;
    }
    if (count_ > 1) Finish(out);
    start_ = out.size();
    if (glyph.size() == 1) {
      out.push_back(glyph[0]);
    } else {
      out.append(glyph.data(), glyph.size());
    }
    end_ = out.size();
    glyph_ = glyph;
    count_ = 1;
  }
  // Shortens the run written last; `out` may have grown since.
  void Finish(std::string& out);

 private:
  bool repeat_ = false;
  std::string_view glyph_;
  std::size_t start_ = 0;  // where the run starts in the output
  std::size_t end_ = 0;    // where it ends
  std::size_t count_ = 0;  // glyphs in the run; 0: none
};

}  // namespace korvane
