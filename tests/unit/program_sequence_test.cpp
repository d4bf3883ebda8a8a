// The program's one pass on the headless device, from the intro to the end:
// what a whole run leaves behind, and the two early ends.
#include <gtest/gtest.h>

#include "application/answers.h"
#include "application_test_support.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/program_exit.h"
#include "headless/headless_device.h"
#include "menu/position_menu.h"
#include "program/sequence.h"

namespace korvane {
namespace {

using testing_support::FileBytes;
using testing_support::GoldenFile;
using testing_support::ScratchDirectory;
using testing_support::TypeAnswers;

constexpr KeyEvent kEnter{0x1C, 13};
constexpr KeyEvent kDown{80, 0xE0};
constexpr TimeMs kFadeMs = 3750;  // 75 steps of 50 ms, stated apart from the fader

class ProgramSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationAnswers = {};
    Position = 0;
    MenuState = 0;
  }

  ScratchDirectory directory;
  HeadlessDevice device;
  ConsoleSession session{device};
};

TEST_F(ProgramSequenceTest, AWholeRunWritesTheFileAndLeavesTheDropOffScreen) {
  const DacTable start_palette = device.Dac();
  device.KeepFrames(true);
  device.Type(kEnter);
  device.Type(kDown);
  device.Type(kDown);
  device.Type(kEnter);
  ApplicationAnswersRecord answers;
  answers.Alias = "zyrax";
  answers.Initials = "zx";
  answers.Reason[0] = "because";
  TypeAnswers(device, answers);

  RunProgramSequence();

  EXPECT_EQ(Position, 3);
  EXPECT_EQ(FileBytes(directory.Path() / "zx-kvapp.app"), GoldenFile(3, answers));
  EXPECT_EQ(device.RowText(24, 1, 26), "Generating zx-kvapp.APP...");
  EXPECT_TRUE(device.CursorVisible());
  EXPECT_EQ(WhereX(), 27);
  EXPECT_EQ(WhereY(), 24);
  EXPECT_EQ(TextAttr, 0x07);
  EXPECT_EQ(device.Dac(), start_palette)
      << "every screen change ends on the palette found at start";
  // Four screen changes and the five-second wait at the least.
  EXPECT_GE(device.Now(), 4 * 2 * kFadeMs + 5000);

  // The intro fades in with the cursor already hidden.
  bool intro_seen = false;
  for (const auto& frame : device.Frames()) {
    const Cell& a = frame.cells[(18 - 1) * kScreenColumns + (17 - 1)];
    if (a.ch == 'a' && frame.at_ms < 2 * kFadeMs) {
      intro_seen = true;
      EXPECT_FALSE(frame.cursor_visible) << "at " << frame.at_ms << " ms";
    }
  }
  EXPECT_TRUE(intro_seen);
}

TEST_F(ProgramSequenceTest, AKeyTypedDuringTheIntroFadeInEndsTheWaitWhenTheFadeIsOver) {
  device.Type(kEnter, kFadeMs + 100);  // while the intro fades in
  device.Type(kEnter, kFadeMs + 200);  // typed ahead: reaches the menu
  try {
    RunProgramSequence();
  } catch (const ScriptExhausted&) {
    // The form waits for its first answer.
  }
  EXPECT_EQ(Position, 1) << "the Enter typed ahead chose ANSI as soon as the menu started";
  // Intro: two fades; title: two; form: two; the key cost no extra time.
  EXPECT_EQ(device.Now(), 6 * kFadeMs);
}

TEST_F(ProgramSequenceTest, CtrlBreakAfterAFullTypeAheadQueueStillEndsTheRun) {
  // Typed during the intro's fade-in: more keys than the queue holds, then
  // Ctrl+Break, which must not be dropped with the keys that do not fit.
  for (std::size_t i = 0; i < Keyboard::kCapacity + 44; ++i)
    device.Type({0x1E, 'a'}, kFadeMs + 100);
  device.TypeBreak(kFadeMs + 200);
  try {
    RunProgramSequence();
    FAIL() << "the run did not end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  } catch (const ScriptExhausted&) {
    FAIL() << "the break was lost: the run went on";
  }
  EXPECT_EQ(device.RowText(18, 17, 27), "application") << "ended at the intro's key wait";
}

TEST_F(ProgramSequenceTest, CtrlBreakInTheMenuEndsTheRunAtTheFormsFirstWrite) {
  device.Type(kEnter);
  device.TypeBreak();
  device.Type(kEnter);
  try {
    RunProgramSequence();
    FAIL() << "the run did not end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.exit_code, 255);
  }
  bool caret_c_shown = false;
  for (int row = 1; row <= kScreenRows; ++row) {
    caret_c_shown |= device.RowText(row).find("^C") != std::string::npos;
  }
  EXPECT_TRUE(caret_c_shown) << "the form screen's first write noticed it";
  EXPECT_TRUE(device.RowText(5).find("alias") == std::string::npos) << "nothing more was drawn";
  for (const DacColor& color : device.Dac()) {
    ASSERT_EQ(color, DacColor{}) << "an early end leaves the palette faded to black";
  }
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "-kvapp.app"));
}

}  // namespace
}  // namespace korvane
