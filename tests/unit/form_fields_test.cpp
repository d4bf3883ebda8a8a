// The application form: where each of the twelve answers is typed, how many
// characters it takes, where it is kept, and the cursor around the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/answers.h"
#include "application/form.h"
#include "application_test_support.h"
#include "console/console.h"
#include "headless/headless_device.h"

namespace korvane {
namespace {

using namespace testing_support;

// The form's fields as the form screens show them: each starts right after
// the "[" of its bracket.
struct ExpectedField {
  const char* name;
  int column;
  int row;
  int max_length;
  std::string_view (*stored)();
};

const ExpectedField kExpectedFields[] = {
    {"Alias", 17, 5, 32, [] { return ApplicationAnswers.Alias.View(); }},
    {"RealName", 21, 6, 28, [] { return ApplicationAnswers.RealName.View(); }},
    {"ProgrammeUsed", 26, 7, 23, [] { return ApplicationAnswers.ProgrammeUsed.View(); }},
    {"PreviousGroups", 27, 8, 22, [] { return ApplicationAnswers.PreviousGroups.View(); }},
    {"Experience", 35, 9, 14, [] { return ApplicationAnswers.Experience.View(); }},
    {"Initials", 20, 10, 2, [] { return ApplicationAnswers.Initials.View(); }},
    {"EMailAddress", 25, 11, 24, [] { return ApplicationAnswers.EMailAddress.View(); }},
    {"Reason line 1", 11, 16, 38, [] { return ApplicationAnswers.Reason[0].View(); }},
    {"Reason line 2", 11, 17, 38, [] { return ApplicationAnswers.Reason[1].View(); }},
    {"Reason line 3", 11, 18, 38, [] { return ApplicationAnswers.Reason[2].View(); }},
    {"Reason line 4", 11, 19, 38, [] { return ApplicationAnswers.Reason[3].View(); }},
    {"Reason line 5", 11, 20, 38, [] { return ApplicationAnswers.Reason[4].View(); }},
};

// Each field is read where the form screen's table puts its bracket's first
// dot.
TEST(FormFields, TableHoldsTheTwelveFieldsInTheirOrder) {
  ASSERT_EQ(std::size(kExpectedFields), kFormFields.size());
  for (std::size_t i = 0; i < kFormFields.size(); ++i) {
    const ExpectedField& want = kExpectedFields[i];
    EXPECT_EQ(kFormFields[i].name, want.name) << "field " << i + 1;
    EXPECT_EQ(kFormScreenFields[i].first_dot_column, want.column) << want.name;
    EXPECT_EQ(kFormScreenFields[i].row, want.row) << want.name;
    EXPECT_EQ(kFormFields[i].max_length, want.max_length) << want.name;
    // A full answer ends in column 48, right before the bracket's "]" (the
    // initials take fewer characters than their bracket holds).
    if (std::string_view(want.name) != "Initials") {
      EXPECT_EQ(want.column + want.max_length - 1, 48) << want.name;
    }
  }
}

// Records the screen at the first frame after the last scripted key: the
// first step of the fade-out that leaves the filled form, its cells intact.
class FormWatchingDevice : public HeadlessDevice {
 public:
  void Present(const Frame& frame) override {
    HeadlessDevice::Present(frame);
    if (KeysLeft() > 0) {
      if (KeysLeft() == keys_typed_) return;  // the form is not filled in yet
      if (!frame.cursor_visible) cursor_hidden_while_typing_ = true;
      if (TextAttr != 15) attr_changed_while_typing_ = true;
      return;
    }
    if (!filled_form_) filled_form_ = frame.cells;
  }

  std::size_t keys_typed_ = 0;
  std::optional<CellGrid> filled_form_;
  bool cursor_hidden_while_typing_ = false;
  bool attr_changed_while_typing_ = false;
};

CellGrid DrawnAlone(void (*draw)()) {
  HeadlessDevice reference;
  ConsoleSession session{reference};
  TextAttr = 7;
  ClearScreen();
  draw();
  return TheConsole().Screen().Cells();
}

const Cell& At(const CellGrid& cells, int column, int row) {
  return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
}

// One more character than the field takes, different in every field so that
// an answer in the wrong place or the wrong field shows.
std::string Typed(std::size_t field, int max_length) {
  static constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (int i = 0; i <= max_length; ++i) {
    text.push_back(kAlphabet[(field * 5 + static_cast<std::size_t>(i)) % kAlphabet.size()]);
  }
  return text;
}

TEST(FormFill, EachAnswerIsTypedAtItsFieldAndKeptUpToItsLength) {
  for (const Variant& v : kVariants) {
    ScratchDirectory scratch;
    ApplicationAnswers = {};
    const CellGrid form = DrawnAlone(v.draw_form);
    FormWatchingDevice device;
    ConsoleSession session{device};
    // Typed once the form is on screen, one key per 100 ms: more keys than
    // the key buffer holds, so none may arrive during the fade.
    std::vector<std::string> typed;
    TimeMs at_ms = 10'000;
    for (std::size_t i = 0; i < std::size(kExpectedFields); ++i) {
      typed.push_back(Typed(i, kExpectedFields[i].max_length));
      for (char c : typed.back())
        device.Type(KeyEvent{0, static_cast<std::uint8_t>(c)}, at_ms += 100);
      device.Type(KeyEvent{0x1C, 13}, at_ms += 100);
    }
    device.keys_typed_ = device.KeysLeft();
    TextAttr = 7;
    v.fill();

    ASSERT_TRUE(device.filled_form_) << v.name;
    const CellGrid& shown = *device.filled_form_;
    std::vector<bool> in_field(shown.size(), false);
    for (std::size_t i = 0; i < std::size(kExpectedFields); ++i) {
      const ExpectedField& f = kExpectedFields[i];
      const std::string kept = typed[i].substr(0, static_cast<std::size_t>(f.max_length));
      EXPECT_EQ(f.stored(), kept) << v.name << " " << f.name;
      for (int k = 0; k < f.max_length; ++k) {
        const Cell& cell = At(shown, f.column + k, f.row);
        EXPECT_EQ(cell, (Cell{static_cast<std::uint8_t>(kept[static_cast<std::size_t>(k)]), 15}))
            << v.name << " " << f.name << " character " << k + 1;
        in_field[static_cast<std::size_t>((f.row - 1) * kScreenColumns + f.column + k - 1)] = true;
      }
    }
    // Everything else is the position's own form screen, untouched: the
    // character beyond each field's length was neither echoed nor kept.
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
        if (in_field[i]) continue;
        ASSERT_EQ(shown[i], form[i])
            << v.name << " form screen, column " << column << " row " << row;
      }
    }
    EXPECT_FALSE(device.cursor_hidden_while_typing_) << v.name;
    EXPECT_FALSE(device.attr_changed_while_typing_) << v.name;
    EXPECT_TRUE(device.CursorVisible()) << v.name;
    EXPECT_EQ(TheConsole().CursorShape(), kCursorNormal) << v.name;
    const std::string file = std::string(ApplicationAnswers.Initials.View()) + "-kvapp.app";
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{file}) << v.name;
  }
  ApplicationAnswers = {};
}

TEST(FormFill, EnterInEveryFieldLeavesEveryAnswerEmpty) {
  ScratchDirectory scratch;
  ApplicationAnswers.Alias = "from before the form";
  ApplicationAnswers.Reason[4] = "from before the form";
  HeadlessDevice device;
  ConsoleSession session{device};
  TypeAnswers(device, {});
  TextAttr = 7;
  FillApplicationMusician();
  for (const ExpectedField& f : kExpectedFields) EXPECT_EQ(f.stored(), "") << f.name;
  EXPECT_EQ(FileBytes("-kvapp.app"), GoldenFile(4, {}));
  EXPECT_EQ(device.KeysLeft(), 0u);
}

}  // namespace
}  // namespace korvane
