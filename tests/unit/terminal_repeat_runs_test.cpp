// Runs of one character shortened with REP: only where shorter, never
// across a control or a sequence.
#include "terminal/repeat_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(RepeatRuns, ShortenOnlyRunsOfOneCharacterWhereThatIsShorter) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const std::string block = "\u2588";  // three bytes in UTF-8
  const Case cases[] = {
      {"six letters", "AAAAAA", "A\x1b[5b"},
      {"four letters: REP is no shorter", "AAAA", "AAAA"},
      {"three blocks", block + block + block, block + "\x1b[2b"},
      {"two blocks: REP is no shorter", block + block, block + block},
      {"a hundred and twenty blocks",
       [&] {
         std::string run;
         for (int i = 0; i < 120; ++i) run += block;
         return run;
       }(),
       block + "\x1b[119b"},
      {"an SGR ends a run", block + "\x1b[31m" + block + block, block + "\x1b[31m" + block + block},
      {"so do a move and a backspace",
       "\x1b[5;2H" + block + block + block + "\b" + block + block + block,
       "\x1b[5;2H" + block + "\x1b[2b\b" + block + "\x1b[2b"},
      {"different characters", "ABABAB", "ABABAB"},
      {"runs either side of a reverse index", "xxxxxx\x1bMyyyyyy", "x\x1b[5b\x1bMy\x1b[5b"},
      {"nothing", "", ""},
  };
  std::string scratch;
  for (const Case& c : cases) {
    std::string bytes = c.in;
    ShortenRepeats(bytes, scratch);
    EXPECT_EQ(bytes, c.out) << c.name;
  }
}

}  // namespace
}  // namespace korvane
