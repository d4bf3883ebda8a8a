// The score compiler: a small score becomes the module bytes the player
// reads, and a faulty score is refused with the line at fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_compiler/score_compiler.h"

namespace korvane::score {
namespace {

constexpr std::size_t kOrderStart = kInstruments * kInstrumentBytes;
constexpr std::size_t kPatternStart = kOrderStart + kOrderBytes;

std::size_t CellAt(int pattern, int row, int channel) {
  return kPatternStart + pattern * kPatternBytes + (row * kChannels + channel) * 2;
}

// A cell of the module's patterns: its note byte and its effect byte.
struct ExpectedCell {
  int pattern, row, channel;
  std::uint8_t note, effect;
};

void ExpectCells(const std::vector<std::uint8_t>& bytes, const std::vector<ExpectedCell>& cells) {
  for (const ExpectedCell& cell : cells) {
    const std::size_t at = CellAt(cell.pattern, cell.row, cell.channel);
    EXPECT_EQ(bytes[at], cell.note)
        << "pattern " << cell.pattern << " row " << cell.row << " channel " << cell.channel;
    EXPECT_EQ(bytes[at + 1], cell.effect)
        << "pattern " << cell.pattern << " row " << cell.row << " channel " << cell.channel;
  }
}

const char* const kSmallScore = R"(# two patterns
speed 4
instrument 0 bass
  modulator 01 17 F6 45 00
  carrier   21 02 F4 26 01
  c0 08
end
instrument 5 bell     # key-scale bits in the levels
  modulator A1 C0 F2 13 02
  carrier   03 7F F3 14 03
  c0 0B
  tune 7
end
track walk
  C#0 C#1 | B-7 off
end
track hit
  A-4:C8 . i5 .:01
end
pattern one
  1 walk
  3 hit hit hit hit hit hit hit hit hit hit hit hit hit hit hit hit
end
pattern two
  9 walk
end
order one two
order one
)";

TEST(MusicScoreTest, SmallScoreGivesTheModuleBytes) {
  const std::vector<std::uint8_t> bytes = CompileScore(kSmallScore);
  ASSERT_EQ(bytes.size(), kPatternStart + 2 * kPatternBytes);

  // Carrier before modulator for 20, 40, 60, 80; then C0; then E0 the same
  // way; then the fine tune in the high nibble: the concert tuning's +3,
  // plus the instrument's own.
  const std::vector<std::uint8_t> bass = {0x21, 0x01, 0x02, 0x17, 0xF4, 0xF6,
                                          0x26, 0x45, 0x08, 0x01, 0x00, 0x30};
  const std::vector<std::uint8_t> stored_bass(bytes.begin(), bytes.begin() + 12);
  EXPECT_EQ(stored_bass, bass);
  // A level's top key-scale bit is stored exclusive-ored with the lower one:
  // 7F becomes FF, C0 becomes 40.
  const std::vector<std::uint8_t> bell = {0x03, 0xA1, 0xFF, 0x40, 0xF3, 0xF2,
                                          0x14, 0x13, 0x0B, 0x03, 0x02, 0xA0};
  const std::vector<std::uint8_t> stored_bell(bytes.begin() + 5 * 12, bytes.begin() + 6 * 12);
  EXPECT_EQ(stored_bell, bell);
  for (std::size_t i = 12; i < 5 * 12; ++i) EXPECT_EQ(bytes[i], 0) << i;

  // Orders by pattern number in the order of definition, then 0xFF to the
  // end of the list.
  EXPECT_EQ(bytes[kOrderStart + 0], 0);
  EXPECT_EQ(bytes[kOrderStart + 1], 1);
  EXPECT_EQ(bytes[kOrderStart + 2], 0);
  for (int i = 3; i < kOrderBytes; ++i) EXPECT_EQ(bytes[kOrderStart + i], 0xFF) << i;

  const std::vector<ExpectedCell> cells = {
      // A written note is stored as the player's note a semitone down.
      {0, 0, 0, 1, 0x00},                           // C#0
      {0, 1, 0, 13, 0x00},                          // C#1
      {0, 2, 0, 95, 0x00},                          // B-7
      {0, 3, 0, 0x7F, 0x00},                        // off
      {0, 4, 0, 1, 0x00},                           // the track again, up to row 63
      {0, 63, 0, 0x7F, 0x00}, {0, 0, 2, 57, 0xC8},  // A-4 with an effect
      {0, 2, 2, 0x80, 5},                           // instrument change
      {0, 3, 2, 0, 0x01},                           // effect alone
      {0, 63, 2, 0, 0x01},    {0, 0, 8, 0, 0xF3},   // speed 4, on row 0's last free channel
      {0, 1, 8, 0, 0x00},     {1, 0, 8, 1, 0xF3},  {1, 0, 0, 0, 0x00}, {1, 5, 8, 13, 0x00},
  };
  ExpectCells(bytes, cells);
}

TEST(MusicScoreTest, RowsChangedOnTheirTicksPlayAtSpeedOne) {
  // At speed 3 a row that changes on its ticks becomes three rows of the
  // module at speed 1, and the speed goes back to 3 after it, so the music
  // keeps its time. Pattern "one" grows to 96 rows: two of the module's
  // patterns, the second ended by a pattern break; each order plays both.
  const std::vector<std::uint8_t> bytes = CompileScore(
      "speed 3\n"
      "track fall\n  A-2/E-2/A-1 .:2F/.:2F . . . . . .\nend\n"
      "track beat\n  C-4:C0 . . .\nend\n"
      "pattern one\n  7 fall\n  8 beat\nend\n"
      "pattern two\n  1 beat\nend\n"
      "order two one two\n");
  ASSERT_EQ(bytes.size(), kPatternStart + 3 * kPatternBytes);
  const std::vector<std::uint8_t> orders = {2, 0, 1, 2, 0xFF};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + kOrderStart,
                                      bytes.begin() + kOrderStart + orders.size()),
            orders);
  const std::vector<ExpectedCell> cells = {
      {0, 0, 6, 33, 0x00},  {0, 0, 8, 0, 0xF0},   // A-2 on the first tick, at speed 1
      {0, 1, 6, 28, 0x00},  {0, 2, 6, 21, 0x00},  // E-2, then A-1
      {0, 3, 6, 0, 0x2F},   {0, 4, 6, 0, 0x2F},   // a bend on two ticks
      {0, 5, 6, 0, 0x00},   {0, 5, 8, 0, 0x00},   // its last tick: nothing
      {0, 6, 6, 0, 0x00},   {0, 6, 8, 0, 0xF2},   // score row 2, back at speed 3
      {0, 0, 7, 48, 0xC0},  {0, 1, 7, 0, 0x00},   // a plain row, on its first tick only
      {0, 8, 7, 48, 0xC0},                        // score row 4
      {0, 12, 6, 33, 0x00}, {0, 12, 8, 0, 0xF0},  // score row 8 falls again
      {1, 0, 6, 0, 0x2F},                         // score row 41's second tick
      {1, 31, 8, 0, 0x01},  {1, 32, 6, 0, 0x00},  // the break after score row 63
      {2, 0, 0, 48, 0xC0},  {2, 0, 8, 0, 0xF2},   // pattern "two" as ever
  };
  ExpectCells(bytes, cells);
}

TEST(MusicScoreTest, FaultyScoresNameTheLine) {
  struct Case {
    const char* score;
    int line;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"tempo 3\n", 1, "unknown statement"},
      {"speed 0\n", 1, "bad speed"},
      {"speed 17\n", 1, "bad speed"},
      {"instrument 128 x\nend\n", 1, "bad instrument"},
      {"instrument 1 x\nend\ninstrument 1 y\nend\n", 3, "defined twice"},
      {"instrument 1 x\n  modulator 01 02 03 04\nend\n", 2, "five register values"},
      {"instrument 1 x\n  carrier 01 02 03 04 GG\nend\n", 2, "bad register value"},
      {"instrument 1 x\n  carrier 01 02 03 04 04\nend\n", 2, "waveform"},
      {"instrument 1 x\n  tune 13\nend\n", 2, "bad tune"},
      {"instrument 1 x\n  volume 3\nend\n", 2, "unknown instrument line"},
      {"track t\n  C-4 H-4\nend\n", 2, "bad row \"H-4\""},
      {"track t\n  C-8\nend\n", 2, "bad row"},
      {"track t\n  C-0\nend\n", 2, "below the lowest note"},
      {"track t\n  C-4:123\nend\n", 2, "bad effect"},
      {"track t\n  i3\nend\n", 2, "not defined"},
      {"track t\n  C-4 . .\nend\n", 3, "3 rows"},
      {"track t\n  .\nend\npattern p\n  10 t\nend\n", 5, "bad channel"},
      {"track t\n  .\nend\npattern p\n  1 u\nend\n", 5, "unknown track \"u\""},
      {"track t\n  .\nend\npattern p\n  1 t\n  1 t\nend\n", 6, "set twice"},
      {"track t\n  . . . .\nend\ntrack u\n  . .\nend\npattern p\n  1 t u\nend\n", 8, "6 rows"},
      {"order p\n", 1, "unknown pattern"},
      {"track t\n  .\n", 1, "no \"end\""},
      {"end\n", 1, "outside"},
      {"track t\n  .\nend\n", 3, "no order list"},
      {"track t\n  C-4/D-4\nend\n", 2, "2 ticks"},
      {"speed 2\ntrack t\n  C-4/D-4/E-4\nend\n", 3, "3 ticks"},
      {"speed 2\ntrack t\n  C-4/H-4\nend\n", 3, "bad row \"H-4\""},
      {"speed 3\ntrack t\n  ./.\nend\n"
       "pattern a\n  1 t\nend\npattern b\n  1 t\nend\norder a b a b a b a b a b a b a b a b a b\n",
       11, "54 orders"},
      {"speed 3\ntrack t\n  ./.\nend\n"
       "pattern a\n  1 t\nend\npattern b\n  1 t\nend\npattern c\n  1 t\nend\n"
       "pattern d\n  1 t\nend\npattern e\n  1 t\nend\npattern f\n  1 t\nend\n"
       "pattern g\n  1 t\nend\npattern h\n  1 t\nend\npattern i\n  1 t\nend\n"
       "order a\n",
       32, "27 patterns"},
  };
  for (const Case& c : cases) {
    try {
      CompileScore(c.score);
      ADD_FAILURE() << "accepted:\n" << c.score;
    } catch (const ScoreError& error) {
      EXPECT_EQ(error.Line(), c.line) << c.score << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.score << "gave: " << error.what();
    }
  }
}

TEST(MusicScoreTest, SpeedNeedsAFreeEffectOnRowZero) {
  const std::string full_row =
      "speed 2\ntrack t\n  .:01\nend\npattern p\n"
      "  1 t\n  2 t\n  3 t\n  4 t\n  5 t\n  6 t\n  7 t\n  8 t\n  9 t\nend\n"
      "order p\n";
  EXPECT_THROW(CompileScore(full_row), ScoreError);
}

}  // namespace
}  // namespace korvane::score
