// The art file decoder: placing characters, SGR colours in the PC's colour
// order, cursor-forward, line ends and the wrap after column 80, the end
// marker before a SAUCE record, and what it reports instead of drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_tools/ansi_art.h"

namespace korvane {
namespace {

// Every test turns a byte string into a DecodedArt through Decode and checks its two lists: cells
// for what was drawn, problems for what was not. The two table tests run many short inputs and
// name the failing case in the message; the others build longer inputs for the screen's edges, the
// order of cells and oversized parameters. Each decode stands alone, so cases can be added or
// reordered freely.
DecodedArt Decode(const std::string& bytes) {
  // Viewed as unsigned, a CP437 byte such as 0xDB arrives as 219 and not as a negative char. The
  // span only borrows the string's bytes.
  return DecodeAnsiArt(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

struct CellCase {
  const char* name;
  std::string bytes;
  // Column, row, character, attribute, with places counted from 1. The attribute keeps the text
  // colour in its low four bits and the background in the high four: 0x5D is colour 13 on colour
  // 5.
  std::vector<ArtCell> cells;
};

// SGR and the PC swap the red and blue bits: 33 gives 3 (011), which becomes 6 (110). Bold adds 8
// to the text colour, so 1;33 is 0x0E; blink adds 8 to the background, so 5;41 is 4 + 8 = 0xC over
// the default 7, 0xC7.
TEST(AnsiArtDecoder, PlacesCellsWithTheirAttributes) {
  const std::vector<CellCase> cases = {
      {"plain text starts at column 1, row 1 in light grey",
       "ab",
       {{1, 1, 'a', 0x07}, {2, 1, 'b', 0x07}}},
      {"a blank on black is no cell", "a b", {{1, 1, 'a', 0x07}, {3, 1, 'b', 0x07}}},
      {"a blank on a background is a cell", "\x1b[45m ", {{1, 1, ' ', 0x57}}},
      {"CR LF starts the next row", "a\r\nb", {{1, 1, 'a', 0x07}, {1, 2, 'b', 0x07}}},
      {"LF alone starts the next row too", "a\nb", {{1, 1, 'a', 0x07}, {1, 2, 'b', 0x07}}},
      {"cursor forward skips cells", "\x1b[5Cx", {{6, 1, 'x', 0x07}}},
      {"cursor forward without a count moves one", "\x1b[Cx", {{2, 1, 'x', 0x07}}},
      {"SGR red foreground is PC colour 4", "\x1b[31mx", {{1, 1, 'x', 0x04}}},
      {"SGR blue foreground is PC colour 1", "\x1b[34mx", {{1, 1, 'x', 0x01}}},
      {"SGR cyan foreground is PC colour 3", "\x1b[36mx", {{1, 1, 'x', 0x03}}},
      {"SGR yellow foreground is PC brown", "\x1b[33mx", {{1, 1, 'x', 0x06}}},
      {"bold makes the foreground bright", "\x1b[1;33mx", {{1, 1, 'x', 0x0E}}},
      {"bold stays over a colour change", "\x1b[1m\x1b[35mx", {{1, 1, 'x', 0x0D}}},
      {"bright foreground codes", "\x1b[90mx\x1b[97my", {{1, 1, 'x', 0x08}, {2, 1, 'y', 0x0F}}},
      {"background codes", "\x1b[1;35;45mx\x1b[0;30;47my", {{1, 1, 'x', 0x5D}, {2, 1, 'y', 0x70}}},
      {"reset returns to light grey on black", "\x1b[1;31;44m\x1b[mx", {{1, 1, 'x', 0x07}}},
      {"22 ends bold", "\x1b[1;32m\x1b[22mx", {{1, 1, 'x', 0x02}}},
      {"blink gives a bright background", "\x1b[5;41mx", {{1, 1, 'x', 0xC7}}},
      {"bright background codes", "\x1b[104mx", {{1, 1, 'x', 0x97}}},
      {"a later character replaces an earlier one",
       "ab\rc",
       {{1, 1, 'c', 0x07}, {2, 1, 'b', 0x07}}},
      {"a blank on black takes an earlier cell away", "ab\r ", {{2, 1, 'b', 0x07}}},
      {"CP437 bytes are characters",
       "\xdb\xdf\xb0",
       {{1, 1, 0xDB, 0x07}, {2, 1, 0xDF, 0x07}, {3, 1, 0xB0, 0x07}}},
      {"terminal modes are ignored", "\x1b[?7h\x1b[?33hx", {{1, 1, 'x', 0x07}}},
      {"the end marker ends the picture",
       "a\x1a"
       "SAUCE00 title",
       {{1, 1, 'a', 0x07}}},
  };
  for (const CellCase& c : cases) {
    const DecodedArt art = Decode(c.bytes);
    EXPECT_EQ(art.cells, c.cells) << c.name;
    // The message is evaluated only when the check fails, so front() never meets an empty list.
    EXPECT_TRUE(art.problems.empty()) << c.name << ": " << art.problems.front().what;
  }
}

// The wrap waits for a character after column 80. Wrapping at once would let the line end move
// down again and put "y" on row 3.
TEST(AnsiArtDecoder, AFullLineFollowedByALineEndTakesOneRow) {
  const std::string line(80, 'x');
  const DecodedArt art = Decode(line + "\r\n" + "y");
  // Must stop the test on a wrong count, since the next lines index up to 80.
  ASSERT_EQ(art.cells.size(), 81u);
  EXPECT_EQ(art.cells[79], (ArtCell{80, 1, 'x', 0x07}));
  EXPECT_EQ(art.cells[80], (ArtCell{1, 2, 'y', 0x07}));
}

TEST(AnsiArtDecoder, TheCharacterAfterColumn80WrapsToTheNextRow) {
  const DecodedArt art = Decode(std::string(80, 'x') + "y");
  ASSERT_EQ(art.cells.size(), 81u);
  EXPECT_EQ(art.cells[80], (ArtCell{1, 2, 'y', 0x07}));
}

// "b" is written first, at column 10 of row 2, then "a" at column 3 of the same row; the list
// follows the place, not the writing.
TEST(AnsiArtDecoder, CellsComeInScreenOrder) {
  const DecodedArt art = Decode("\r\n\x1b[9Cb\r\x1b[2Ca");
  ASSERT_EQ(art.cells.size(), 2u);
  EXPECT_EQ(art.cells[0].column, 3);
  EXPECT_EQ(art.cells[1].column, 10);
}

struct ProblemCase {
  const char* name;
  std::string bytes;
  std::string what;
  // The place is where the cursor stood before the sequence: after "ab" that is column 3, and a
  // move of 85 from column 1 reports column 1.
  int column;
  int row;
};

TEST(AnsiArtDecoder, ReportsWhatItCannotDrawWithThePlace) {
  const std::vector<ProblemCase> cases = {
      {"an unsupported sequence", "ab\x1b[2J", "unsupported escape sequence ending in 'J'", 3, 1},
      {"cursor positioning", "\r\n\x1b[1;1H", "unsupported escape sequence ending in 'H'", 1, 2},
      {"an unsupported colour code", "\x1b[7mx", "unsupported colour code 7", 1, 1},
      {"ESC without '['", "a\x1bZ", "ESC not followed by '['", 2, 1},
      {"a sequence cut by the end of the file", "\x1b[1;3",
       "escape sequence broken off by the end of the file", 1, 1},
      {"a sequence cut by a line end", "\x1b[1\r\nx", "escape sequence broken off", 1, 1},
      {"cursor forward past column 80", "\x1b[85Cx", "cursor moved past column 80", 1, 1},
      {"art below row 25", std::string(25, '\n') + "x", "picture continues below row 25", 1, 26},
  };
  for (const ProblemCase& c : cases) {
    const DecodedArt art = Decode(c.bytes);
    // One fault gives one report, even with text after it. A wrong count ends the whole test, as
    // problems[0] is read next.
    ASSERT_EQ(art.problems.size(), 1u) << c.name;
    EXPECT_EQ(art.problems[0].what, c.what) << c.name;
    EXPECT_EQ(art.problems[0].column, c.column) << c.name;
    EXPECT_EQ(art.problems[0].row, c.row) << c.name;
  }
}

// Only a visible cell below row 25 counts: these blanks land on row 31 and draw nothing.
TEST(AnsiArtDecoder, BlankLinesBelowRow25AreNoProblem) {
  const DecodedArt art = Decode("x" + std::string(30, '\n') + "   ");
  EXPECT_EQ(art.cells.size(), 1u);
  EXPECT_TRUE(art.problems.empty());
}

TEST(AnsiArtDecoder, HugeParametersAndManyOfThemAreHarmless) {
  const DecodedArt art = Decode(
      "\x1b[99999999999999999999C\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;35m"
      "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31mx");
  ASSERT_EQ(art.cells.size(), 1u);
  // The huge count stops at column 80. Colour 0x0D is bold plus the 35 of the first list; the 31
  // ending the longer list has no effect, or this would be 0x0C.
  EXPECT_EQ(art.cells[0], (ArtCell{80, 1, 'x', 0x0D}));
}

}  // namespace
}  // namespace korvane
