/*
 * Formats colour values as SGR text in two stages: setting the frame's colours writes the
 * parameters of its 16 values into a cache, and later SGRs copy from there, formatting afresh only
 * a value the cache lacks. The colours in force belong to the caller, who passes them in and has
 * them updated, so the writer keeps no record of what the terminal shows.
 */
#include "terminal/sgr_writer.h"

#include "terminal/escapes.h"

namespace korvane {

void SgrWriter::AppendParameters(bool background, std::uint32_t value, std::string& out) const {
  const int v = static_cast<int>(value);
  switch (mode_) {
    case ColourMode::kTrueColour:
      out += background ? "48;2;" : "38;2;";
      escape::AppendNumber(out, (v >> 16) & 0xFF);
      out += ';';
      escape::AppendNumber(out, (v >> 8) & 0xFF);
      out += ';';
      escape::AppendNumber(out, v & 0xFF);
      return;
    case ColourMode::kIndexed256:
      out += background ? "48;5;" : "38;5;";
      escape::AppendNumber(out, v);
      return;
    case ColourMode::kIndexed16:
      // Colours 8 to 15 have a code range of their own: 9 gives 91 as a foreground, 101 as a
      // background.
      if (background)
        escape::AppendNumber(out, v < 8 ? 40 + v : 100 + v - 8);
      else
        escape::AppendNumber(out, v < 8 ? 30 + v : 90 + v - 8);
      return;
    case ColourMode::kLinuxConsole:
      // The console shows bold as the bright half of its palette.
      if (background) {
        escape::AppendNumber(out, 40 + (v & 7));
      } else {
        // 22 ends bold; without it a dim colour after a bright one would stay bright. 4 gives
        // "22;34", 12 gives "1;34".
        out += v < 8 ? "22;" : "1;";
        escape::AppendNumber(out, 30 + (v & 7));
      }
      return;
  }
}

void SgrWriter::SetColours(ColourMode mode, const std::array<std::uint32_t, 16>& values) {
  mode_ = mode;
  bool same = true;
  for (std::size_t c = 0; c < 16; ++c) same = same && texts_[c].value == values[c];
  if (same) return;
  for (std::size_t c = 0; c < 16; ++c) {
    texts_[c].value = values[c];
    texts_[c].fg.clear();
    texts_[c].bg.clear();
    AppendParameters(false, values[c], texts_[c].fg);
    AppendParameters(true, values[c], texts_[c].bg);
  }
}

void SgrWriter::AppendColour(bool background, std::uint32_t value, std::string& out) const {
  // Text colours may share a value; their parameters are then equal, so the first match serves.
  for (const ColourText& text : texts_) {
    if (text.value == value) {
      out += background ? text.bg : text.fg;
      return;
    }
  }
  AppendParameters(background, value, out);
}

void SgrWriter::AppendSgr(std::uint32_t fg, std::uint32_t bg, bool need_fg,
                          std::uint32_t& fg_in_force, std::uint32_t& bg_in_force,
                          std::string& out) const {
  // Where no foreground is needed, fg_in_force stays as it was, so the next glyph is still
  // compared with what was really set.
  const bool set_fg = need_fg && fg != fg_in_force;
  const bool set_bg = bg != bg_in_force;
  if (!set_fg && !set_bg) return;
  out += escape::kCsi;
  if (set_fg) AppendColour(false, fg, out);
  if (set_fg && set_bg) out += ';';
  if (set_bg) AppendColour(true, bg, out);
  out += 'm';
  if (set_fg) fg_in_force = fg;
  if (set_bg) bg_in_force = bg;
}

}  // namespace korvane
