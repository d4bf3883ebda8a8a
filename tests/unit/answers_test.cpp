/*
 * Pins down how the fixed-capacity strings cut, refuse and drop characters, and that a fresh
 * record of answers starts empty with the expected capacities.
 */
#include <gtest/gtest.h>

#include "application/answers.h"
#include "console/short_string.h"

namespace korvane {
namespace {

TEST(ShortString, KeepsOnlyTheFirstCharactersUpToItsCapacity) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"a", "a"}, {"ab", "ab"}, {"abc", "ab"}, {"abcdef", "ab"}};
  for (auto [stored, kept] : cases) {
    ShortString<2> text(stored);
    EXPECT_EQ(text.View(), kept) << stored;
  }
}

TEST(ShortString, AppendStopsAtCapacityAndKeepsEveryByte) {
  ShortString<3> text;
  // Append reports whether the character fitted. Zero is stored like any other byte, so it does
  // not end the text.
  EXPECT_TRUE(text.Append(0));
  EXPECT_TRUE(text.Append(0xFA));
  EXPECT_TRUE(text.Append(13));
  EXPECT_FALSE(text.Append('x'));
  // The explicit 3 is needed because a view made from the literal alone would end at its leading
  // NUL. The refused x has left the text unchanged.
  EXPECT_EQ(text.View(), std::string_view("\0\xFA\r", 3));
  text.DropLast();
  EXPECT_EQ(text.Length(), 2u);
}

TEST(ApplicationAnswers, StartEmptyWithTheirCapacities) {
  const ApplicationAnswersRecord fresh{};
  EXPECT_TRUE(fresh.Alias.Empty());
  EXPECT_TRUE(fresh.Initials.Empty());
  for (const auto& line : fresh.Reason) EXPECT_TRUE(line.Empty());
  EXPECT_EQ(fresh.Alias.kCapacity, 32u);
  EXPECT_EQ(fresh.RealName.kCapacity, 28u);
  EXPECT_EQ(fresh.ProgrammeUsed.kCapacity, 23u);
  EXPECT_EQ(fresh.PreviousGroups.kCapacity, 22u);
  EXPECT_EQ(fresh.Experience.kCapacity, 14u);
  EXPECT_EQ(fresh.Initials.kCapacity, 2u);
  EXPECT_EQ(fresh.EMailAddress.kCapacity, 24u);
  EXPECT_EQ(fresh.Reason[4].kCapacity, 38u);
}

}  // namespace
}  // namespace korvane
