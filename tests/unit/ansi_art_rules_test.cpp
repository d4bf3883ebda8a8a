// The check of art files against the screens' rules, and the reader of the
// board list: every refusal names the cell or the line and the rule.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "build_tools/ansi_art.h"
#include "build_tools/art_rules.h"
#include "build_tools/board_list.h"
#include "console/console.h"
#include "headless/headless_device.h"
#include "screens/art.h"
#include "screens/boards.h"
#include "screens/form.h"
#include "screens/intro.h"
#include "screens/title.h"

namespace korvane {
namespace {

// Runs one art file through the decoder and then the named screen's rules. A decoding failure
// comes back as a violation too, because the decoder's result carries it into CheckArt.
std::vector<ArtViolation> Check(const char* screen, const std::string& bytes) {
  const ArtRules* rules = FindArtRules(screen);
  EXPECT_NE(rules, nullptr) << screen;
  const DecodedArt art =
      DecodeAnsiArt(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return CheckArt(*rules, art);
}

// Moves to a cell of the art file: rows by line ends, columns by cursor
// forward.
std::string At(int column, int row) {
  // The moves are relative, so the arguments are the cell itself only when the cursor starts in
  // row 1, column 1. At(20, 19) gives 18 line ends and then a move of 19 columns. Later in a file
  // the rows add up: after row 4, At(20, 11) lands in row 14.
  std::string bytes;
  for (int i = 1; i < row; ++i) bytes += "\r\n";
  // Column 1 gets no sequence, because terminals take a cursor forward of 0 as a move by 1.
  if (column > 1) bytes += "\x1b[" + std::to_string(column - 1) + "C";
  return bytes;
}

// One art file and the one refusal it must give. The test of permitted art uses the same type with
// an empty message, which it does not compare.
struct RefusalCase {
  const char* name;
  const char* screen;
  std::string bytes;
  std::string message;  // as the build prints it for the file "x.ans"
};

TEST(ArtRules, RefusalsNameTheCellAndTheRule) {
  const std::string magenta_block = "\x1b[0;35m\xdb";
  // Attributes in the messages use the PC text layout, whose colour order differs from that of the
  // sequences: red is 1 in ESC[0;31m but 4 in 0x04. ESC[0;5;37;44m gives blink 0x80, blue
  // background 0x10 and light grey 0x07, together 0x97. In the last case the byte is an offset
  // from 0: five line ends take 10 bytes and the cursor move 4, so the refused sequence starts at
  // 14.
  const std::vector<RefusalCase> cases = {
      {"intro: the logo's gap for the version", "intro", At(20, 19) + magenta_block,
       "x.ans: cell (20,19): lies in the gap for the name and version, which must stay free of "
       "the picture"},
      {"intro: beside the logo", "intro", At(79, 10) + magenta_block,
       "x.ans: cell (79,10): lies outside every region of the intro picture"},
      {"intro: a letter", "intro", At(5, 10) + "\x1b[0;35mK",
       "x.ans: cell (5,10): character 0x4B is not allowed in the logo"},
      {"intro: light grey is no logo colour", "intro", At(5, 10) + "\x1b[0m\xdb",
       "x.ans: cell (5,10): attribute 0x07 is not allowed in the logo"},
      {"title: the list area", "title", At(20, 12) + "\x1b[1;37m\xdb",
       "x.ans: cell (20,12): lies in the area of the title and the list, which must stay free of "
       "the picture"},
      {"title: the end of the musician item", "title", At(34, 16) + "\x1b[0;37m\xdb",
       "x.ans: cell (34,16): lies in the musician item, which must stay free of the picture"},
      {"title: row 1", "title", At(50, 1) + "\x1b[0;37m\xdb",
       "x.ans: cell (50,1): lies in the blank row 1, which must stay free of the picture"},
      {"title: the left edge is white only", "title", At(2, 5) + "\x1b[0;37m\xb1",
       "x.ans: cell (2,5): attribute 0x07 is not allowed in the left edge"},
      {"title: blink", "title", At(50, 5) + "\x1b[0;5;37;44m\xdb",
       "x.ans: cell (50,5): attribute 0x97 is not allowed in the right half"},
      {"form: the text area", "form", At(30, 12) + "\x1b[1;37m\xdb",
       "x.ans: cell (30,12): lies in the text area, which must stay free of the picture"},
      {"form: the bottom-right cell", "form", At(80, 25) + "\x1b[0;37m\xdb",
       "x.ans: cell (80,25): lies in the blank row 25, which must stay free of the picture"},
      {"form: red is no form colour", "form", At(70, 10) + "\x1b[0;31m\xdb",
       "x.ans: cell (70,10): attribute 0x04 is not allowed in the right shape"},
      // One column outside a shaped left edge.
      {"title: left of the right half's top row", "title", At(30, 2) + "\x1b[0;37m\xdb",
       "x.ans: cell (30,2): lies outside every region of the title picture"},
      {"title: left of the right half's slant", "title", At(34, 10) + "\x1b[0;37m\xdb",
       "x.ans: cell (34,10): lies outside every region of the title picture"},
      {"title: left of the right half's foot", "title", At(41, 24) + "\x1b[0;37m\xdb",
       "x.ans: cell (41,24): lies outside every region of the title picture"},
      {"form: left of the right shape's top", "form", At(54, 3) + "\x1b[0;37m\xdb",
       "x.ans: cell (54,3): lies outside every region of the form picture"},
      {"form: left of the right shape's upper waist", "form", At(59, 5) + "\x1b[0;37m\xdb",
       "x.ans: cell (59,5): lies outside every region of the form picture"},
      {"form: left of the right shape's widest middle", "form", At(56, 14) + "\x1b[0;37m\xdb",
       "x.ans: cell (56,14): lies outside every region of the form picture"},
      {"form: left of the right shape's lower waist", "form", At(59, 21) + "\x1b[0;37m\xdb",
       "x.ans: cell (59,21): lies outside every region of the form picture"},
      {"boards: a block in the figure", "boards", At(5, 6) + "\x1b[0m\xdb",
       "x.ans: cell (5,6): character 0xDB is not allowed in the figure"},
      {"boards: white line art", "boards", At(5, 6) + "\x1b[1;37m|",
       "x.ans: cell (5,6): attribute 0x0F is not allowed in the figure"},
      {"boards: column 21", "boards", At(21, 6) + "\x1b[0m|",
       "x.ans: cell (21,6): lies outside every region of the boards picture"},
      {"boards: the lower rows", "boards", At(5, 16) + "\x1b[0m|",
       "x.ans: cell (5,16): lies in the rows 15 to 25 kept for the file writer, which must stay "
       "free of the picture"},
      {"a sequence the decoder cannot draw", "boards", At(5, 6) + "\x1b[2J",
       "x.ans: cell (5,6): unsupported escape sequence ending in 'J' (byte 14)"},
  };
  for (const RefusalCase& c : cases) {
    const std::vector<ArtViolation> violations = Check(c.screen, c.bytes);
    // One bad cell must give one refusal, not a second for its colour or character. The check is
    // fatal because the next line reads element 0.
    ASSERT_EQ(violations.size(), 1u) << c.name;
    EXPECT_EQ(DescribeViolation("x.ans", violations[0]), c.message) << c.name;
  }
}

// Several cells are direct neighbours of refused ones above, which pins the shaped edges to the
// column: in the title's row 10, column 34 is refused and 35 accepted. The title case writes a
// blank on blue at (31,2), then bright white shades at (1,3) and (2,3). The boards case ends with
// a colon at (20,14), the last row before those kept for the file writer.
TEST(ArtRules, ArtWithinTheRulesPasses) {
  // Each case writes its cells in file order: down by line ends, right by
  // cursor forward.
  const std::vector<RefusalCase> cases = {
      {"intro", "intro",
       At(1, 4) + "\x1b[0;35m\xdb\x1b[1;37m\xdf\x1b[1;35;45m\xb0\x1b[1;33;45m\xdf", ""},
      {"title", "title", At(31, 2) + "\x1b[0;30;44m \r\n\x1b[0;1;37m\xb0\xb1", ""},
      {"title: the right half's top row", "title", At(31, 2) + "\x1b[0;37m\xdb", ""},
      {"title: the right half's slant", "title", At(35, 10) + "\x1b[0;37m\xdb", ""},
      {"title: the right half's foot", "title", At(42, 24) + "\x1b[0;37m\xdb", ""},
      {"form", "form", "\x1b[1;37;47m\xb2\r" + At(80, 23) + "\x1b[0;37m\xdb", ""},
      {"form: the right shape's top", "form", At(57, 3) + "\x1b[0;37m\xdb", ""},
      {"form: the right shape's upper waist", "form", At(60, 5) + "\x1b[0;37m\xdb", ""},
      {"form: the right shape's widest middle", "form", At(57, 14) + "\x1b[0;37m\xdb", ""},
      {"form: the right shape's lower waist", "form", At(60, 21) + "\x1b[0;37m\xdb", ""},
      {"form: the right shape's foot", "form", At(53, 23) + "\x1b[0;37m\xdb", ""},
      {"boards", "boards", At(2, 4) + "\x1b[0m\\|/\r" + At(20, 11) + ":", ""},
  };
  for (const RefusalCase& c : cases)
    for (const ArtViolation& violation : Check(c.screen, c.bytes))
      ADD_FAILURE() << c.name << ": " << DescribeViolation("x.ans", violation);
}

// A character written in the last cell scrolls a console that wraps at once, which would shift the
// picture up by one row.
TEST(ArtRules, EveryScreenHasRulesAndNoRegionReachesTheBottomRightCell) {
  for (const char* screen : {"intro", "title", "form", "boards"}) {
    const ArtRules* rules = FindArtRules(screen);
    ASSERT_NE(rules, nullptr) << screen;
    for (const ArtRegion& region : rules->regions)
      EXPECT_FALSE(region.area.Holds(80, 25)) << screen << ": " << region.name;
  }
  EXPECT_EQ(FindArtRules("menu"), nullptr);
}

TEST(ArtRules, NoCompiledPictureTouchesRow25) {
  for (const auto picture : {IntroArt(), TitleArt(), FormArt(), BoardsArt()})
    for (const ArtRun& run : picture) EXPECT_LT(run.row, 25);
}

// Draws on a blank screen and returns a copy of its cells. TextAttr is global and a draw may leave
// it changed, so it is set before the clear; otherwise two calls could start from different
// colours and differ in cells neither drew.
CellGrid ScreenAfter(const std::function<void()>& draw) {
  TextAttr = 0x07;
  ClearScreen();
  draw();
  return TheConsole().Screen().Cells();
}

// The rules keep the texts' cells free because the screens' own tables say
// where the texts go: every cell a screen draws besides its picture lies in a
// free area of that screen's rules.
TEST(ArtRules, EveryCellAScreenWritesBesideItsPictureIsFree) {
  // Pairs a way of drawing a screen with the picture under it. The form appears four times: its
  // variants share one picture and one set of rules, so the texts of all four must fit the same
  // free areas.
  struct ScreenCase {
    const char* screen;
    void (*draw)();
    std::span<const ArtRun> (*picture)();
  };
  const ScreenCase cases[] = {
      {"intro", DrawIntroScreen, IntroArt},    {"title", DrawTitleScreen, TitleArt},
      {"form", DrawFormScreenAnsi, FormArt},   {"form", DrawFormScreenAscii, FormArt},
      {"form", DrawFormScreenVga, FormArt},    {"form", DrawFormScreenMusician, FormArt},
      {"boards", DrawBoardsScreen, BoardsArt},
  };
  for (const ScreenCase& c : cases) {
    HeadlessDevice device;
    ConsoleSession session{device};
    const CellGrid picture_alone = ScreenAfter([&] { DrawArt(c.picture()); });
    const CellGrid screen = ScreenAfter(c.draw);
    const ArtRules* rules = FindArtRules(c.screen);
    ASSERT_NE(rules, nullptr) << c.screen;
    int written = 0;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        // Cells lie row by row from index 0: column 1 of row 2 is 80, and the bottom-right cell
        // (80,25) is 24 * 80 + 79 = 1999.
        const auto i = static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
        // Only a difference from the bare picture counts as writing. A blank that a screen puts in
        // the colour already there is not seen.
        if (screen[i] == picture_alone[i]) continue;
        ++written;
        bool free = false;
        for (const FreeArea& area : rules->free_areas) free = free || area.area.Holds(column, row);
        EXPECT_TRUE(free) << c.screen << ": cell (" << column << "," << row
                          << ") is written but no free area of the rules holds it";
      }
    // Without a lower bound the test would pass on a screen that draws no texts, since the loop
    // would then find no cell to check.
    EXPECT_GT(written, 20) << c.screen << ": the texts are drawn";
  }
}

// The errors are the complete list in order, so an extra complaint fails a case just as a missing
// one does.
struct BoardListCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

TEST(BoardList, RefusalsNameTheLine) {
  // A valid entry whose location has exactly the 6 characters that fit. Given three times, it is
  // refused for the number of boards only, not as a duplicate.
  const std::string good = "Violet Cellar BBS | 612-555-0147 | Duluth\n";
  const std::vector<BoardListCase> cases = {
      {"a name of 20 characters",
       good + "# comment\nThe Midnight Harbour | 415-555-0192 | Butte\n",
       {"b.conf:3: board name \"The Midnight Harbour\" is 20 characters long; at most 19 fit on "
        "the screen"}},
      {"a location of 7 characters",
       good + "Neon | 415-555-0192 | Seattle\n",
       {"b.conf:2: location \"Seattle\" is 7 characters long; at most 6 fit on the screen"}},
      {"a short line number",
       good + "Neon | 415-555-192 | Butte\n",
       {"b.conf:2: telephone number \"415-555-192\" is not 3-3-4 digits (NNN-NNN-NNNN)"}},
      {"letters in the number",
       good + "Neon | 415-555-01O2 | Butte\n",
       {"b.conf:2: telephone number \"415-555-01O2\" is not 3-3-4 digits (NNN-NNN-NNNN)"}},
      {"blanks for the dashes",
       good + "Neon | 415 555 0192 | Butte\n",
       {"b.conf:2: telephone number \"415 555 0192\" is not 3-3-4 digits (NNN-NNN-NNNN)"}},
      {"a missing field",
       good + "\nNeon | 415-555-0192\n",
       {"b.conf:3: expected \"name | NNN-NNN-NNNN | location\", found 2 field(s)"}},
      {"an empty name", good + " | 415-555-0192 | Butte\n", {"b.conf:2: board name is empty"}},
      {"a character outside ASCII",
       good + "N\xc3\xa9on | 415-555-0192 | Butte\n",
       {"b.conf:2: board name holds a character other than printable ASCII"}},
      {"one board only",
       good,
       {"b.conf: the list holds 1 board(s); the drop-off screen shows exactly 2"}},
      {"three boards",
       good + good + good,
       {"b.conf: the list holds 3 board(s); the drop-off screen shows exactly 2"}},
      {"two bad lines",
       "A | 1-2-3 | x\r\nB | 415-555-0192 | Minneapolis\r\n",
       {"b.conf:1: telephone number \"1-2-3\" is not 3-3-4 digits (NNN-NNN-NNNN)",
        "b.conf:2: location \"Minneapolis\" is 11 characters long; at most 6 fit on the screen"}},
  };
  for (const BoardListCase& c : cases)
    EXPECT_EQ(ParseBoardList(c.text, "b.conf").errors, c.errors) << c.name;
}

// Mixes CR LF with plain line ends, puts a tab before a comment and ends without a line end; the
// last board must still be read.
TEST(BoardList, ReadsTwoBoardsAroundCommentsAndBlanks) {
  const BoardList list = ParseBoardList(
      "# boards\r\n\r\n  Violet Cellar BBS   |612-555-0147|  Duluth  \r\n"
      "\t# another comment\nNeon Harbour | 415-555-0192 | Butte",
      "b.conf");
  // The message is evaluated only when the assertion fails, so front() is not called on an empty
  // list.
  ASSERT_TRUE(list.errors.empty()) << list.errors.front();
  ASSERT_EQ(list.boards.size(), 2u);
  EXPECT_EQ(list.boards[0].line, 3);
  EXPECT_EQ(list.boards[0].name, "Violet Cellar BBS");
  EXPECT_EQ(list.boards[0].area_code, "612");
  EXPECT_EQ(list.boards[0].exchange, "555");
  // Kept as text, so the leading zero survives.
  EXPECT_EQ(list.boards[0].line_number, "0147");
  EXPECT_EQ(list.boards[0].location, "Duluth");
  EXPECT_EQ(list.boards[1].line, 5);
  EXPECT_EQ(list.boards[1].name, "Neon Harbour");
  EXPECT_EQ(list.boards[1].location, "Butte");
}

}  // namespace
}  // namespace korvane
