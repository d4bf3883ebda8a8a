// Runs of one glyph shortened with REP as they are written: only where
// shorter, never across anything else written between.
#include "terminal/repeat_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// What is written, in turn: a glyph through the runs, or other bytes
// straight to the output (`glyph` false).
struct Write {
  std::string_view bytes;
  bool glyph = true;
  int times = 1;
};

std::string Written(const std::vector<Write>& writes, bool repeat) {
  GlyphRuns runs;
  runs.Start(repeat);
  std::string out;
  for (const Write& write : writes) {
    for (int i = 0; i < write.times; ++i) {
      if (write.glyph) {
        runs.Append(write.bytes, out);
      } else {
        out += write.bytes;
      }
    }
  }
  runs.Finish(out);
  return out;
}

TEST(RepeatRuns, ShortenOnlyRunsOfOneGlyphWhereThatIsShorter) {
  struct Case {
    const char* name;
    std::vector<Write> writes;
    std::string out;
  };
  const std::string_view block = "\u2588";  // three bytes in UTF-8
  const std::string b(block);
  std::string hundred_and_twenty;
  for (int i = 0; i < 120; ++i) hundred_and_twenty += b;
  const Case cases[] = {
      {"six letters", {{"A", true, 6}}, "A\x1b[5b"},
      {"four letters: REP is no shorter", {{"A", true, 4}}, "AAAA"},
      {"three blocks", {{block, true, 3}}, b + "\x1b[2b"},
      {"two blocks: REP is no shorter", {{block, true, 2}}, b + b},
      {"a hundred and twenty blocks", {{block, true, 120}}, b + "\x1b[119b"},
      {"an SGR ends a run",
       {{block}, {"\x1b[31m", false}, {block, true, 2}},
       b + "\x1b[31m" + b + b},
      {"so do a move and a backspace",
       {{"\x1b[5;2H", false}, {block, true, 3}, {"\b", false}, {block, true, 3}},
       "\x1b[5;2H" + b + "\x1b[2b\b" + b + "\x1b[2b"},
      {"different glyphs", {{"A"}, {"B"}, {"A"}, {"B"}, {"A"}, {"B"}}, "ABABAB"},
      {"a run followed by a move is shortened all the same",
       {{"x", true, 6}, {"\x1bM", false}, {"y", true, 6}},
       "x\x1b[5b\x1bMy\x1b[5b"},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.writes, true), c.out) << c.name;
    // A terminal that does not repeat gets every glyph.
    std::string plain;
    for (const Write& write : c.writes)
      for (int i = 0; i < write.times; ++i) plain += write.bytes;
    EXPECT_EQ(Written(c.writes, false), plain) << c.name;
  }
}

}  // namespace
}  // namespace korvane
