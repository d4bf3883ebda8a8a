// The notice a too-small terminal shows: within its width and height, and
// the wanted and the current size always whole and in view.
#include "terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Checks that TooSmallNotice words its message to fit the terminal size it is given. The first
// test joins the rows with newlines before searching, so a size split over two rows is not found
// and fails the case. The second pins the exact wording where one row is wide enough.
std::string Joined(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  return all;
}

TEST(TerminalSizeNotice, WrapsWithinTheTerminalAndKeepsBothSizes) {
  struct Case {
    TerminalSize size;
    const char* wanted;
    const char* now;
  };
  // Both texts are written out per case because the spacing changes with the room: {12, 2} expects
  // "80x25" and "12x2" without spaces.
  const Case cases[] = {
      {{79, 25}, "80 x 25", "79 x 25"}, {{60, 20}, "80 x 25", "60 x 20"},
      {{40, 10}, "80 x 25", "40 x 10"}, {{20, 10}, "80 x 25", "20 x 10"},
      {{12, 4}, "80 x 25", "12 x 4"},   {{12, 2}, "80x25", "12x2"},
      {{30, 1}, "80 x 25", "30 x 1"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> rows = TooSmallNotice(c.size);
    const std::string shown = Joined(rows);
    const std::string context =
        std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows) + ":\n" + shown;
    EXPECT_LE(static_cast<int>(rows.size()), c.size.rows) << context;
    for (const std::string& row : rows) {
      // size() counts bytes, which equals columns only while the notice is plain ASCII.
      EXPECT_LE(static_cast<int>(row.size()), c.size.columns) << context;
    }
    EXPECT_NE(shown.find(c.wanted), std::string::npos) << context;
    EXPECT_NE(shown.find(c.now), std::string::npos) << context;
  }
}

TEST(TerminalSizeNotice, ASingleRowWhereTheSentenceFits) {
  EXPECT_EQ(TooSmallNotice({79, 25}),
            std::vector<std::string>{
                "Please make the terminal at least 80 x 25 characters (now 79 x 25)."});
}

}  // namespace
}  // namespace korvane
