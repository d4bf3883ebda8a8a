// The intro screen on the headless console: its texts and colours, the blank
// rows and the logo's gaps, the logo's characters and attributes, the end
// state.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "screens/intro.h"
#include "screens_test_support.h"

namespace korvane {
namespace {

using namespace screens_test;

class IntroScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever was on the screen before: the intro clears it itself.
    TextAttr = 0x1E;
    for (int row = 1; row <= 24; ++row) {
      GotoXY(1, row);
      WriteText(std::string(80, 'Q'));
    }
    DrawIntroScreen();
  }

  HeadlessDevice device;
  ConsoleSession session{device};
};

const std::vector<ExpectedText> kIntroTexts = {
    {17, 18, "application", "55555555555"},
    {17, 19, "generator v" KORVANE_VERSION, "555555555555555"},
    {28, 22, "[ smash enter to continue ]", "5-5D7FFFFFFFFFFFFFFFFF7D5-5"},
};

TEST_F(IntroScreenTest, TextsStandInTheirColumnsAndColours) {
  ExpectTexts(device, kIntroTexts);
}

TEST_F(IntroScreenTest, BlankRowsAndTheGapsForTheTextHoldNoArt) {
  ExpectFree(device,
             {{"rows 1 to 3", 1, 80, 1, 3},
              {"row 21", 1, 80, 21, 21},
              {"row 22 around the prompt", 1, 80, 22, 22},
              {"rows 23 to 25", 1, 80, 23, 25},
              {"the gap for the name and version", 15, 32, 18, 19},
              {"columns 79 and 80 beside the logo", 79, 80, 4, 20}},
             kIntroTexts);
}

TEST_F(IntroScreenTest, LogoKeepsToItsArtRules) {
  EXPECT_GT(ExpectArtKeepsToItsRules(device, "intro", kIntroTexts), 100) << "the logo is drawn";
}

TEST_F(IntroScreenTest, LeavesTheCursorOnRow24InLightGrey) {
  ExpectEndState(device, 1, 24);
}

}  // namespace
}  // namespace korvane
