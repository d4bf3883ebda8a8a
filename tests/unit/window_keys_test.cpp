// The window's keys as the PC reads them: every key the program reads, the
// keypad with and without NumLock, the Ctrl and Alt rows, Break, text from
// the desktop's layout; and the window's geometry, blink clock and the
// choice between terminal and window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/host_choice.h"
#include "window/window_device.h"
#include "window/window_keys.h"

namespace korvane {
namespace {

constexpr std::uint16_t kNone = KMOD_NONE;
constexpr std::uint16_t kShift = KMOD_LSHIFT;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;
constexpr std::uint16_t kNum = KMOD_NUM;

KeyEvent Word(std::uint16_t word) {
  return KeyEvent{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  std::uint16_t modifiers;
  const char* text;  // what SDL's text event brings for the key (nullptr: none)
  std::vector<KeyEvent> expected;
};

std::vector<KeyEvent> Press(const KeyCase& c) {
  WindowKeyboard keyboard;
  keyboard.KeyDown(c.scancode, c.modifiers);
  if (c.text != nullptr) keyboard.Text(c.text);
  keyboard.KeyUp(c.scancode);
  std::vector<KeyEvent> keys;
  while (auto key = keyboard.NextKey()) keys.push_back(*key);
  return keys;
}

std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string out;
  char buffer[32];
  for (const KeyEvent& key : keys) {
    std::snprintf(buffer, sizeof buffer, "%s%02X%02X", key.is_break ? "break " : "", key.scan,
                  key.ch);
    out += std::string(buffer) + " ";
  }
  return out.empty() ? "nothing" : out;
}

class WindowKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeyTable, GivesThePcKeyWord) {
  const KeyCase& c = GetParam();
  const auto keys = Press(c);
  EXPECT_EQ(keys, c.expected) << c.name << ": got " << Describe(keys) << ", want "
                              << Describe(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKeyTable,
    ::testing::Values(
        // What the menu and the line editor read.
        KeyCase{"Enter", SDL_SCANCODE_RETURN, kNone, nullptr, {Word(0x1C0D)}},
        KeyCase{"Shift+Enter", SDL_SCANCODE_RETURN, kShift, nullptr, {Word(0x1C0D)}},
        KeyCase{"Ctrl+Enter", SDL_SCANCODE_RETURN, kCtrl, nullptr, {Word(0x1C0A)}},
        KeyCase{"Alt+Enter", SDL_SCANCODE_RETURN, kAlt, nullptr, {Word(0x1C00)}},
        KeyCase{"Up", SDL_SCANCODE_UP, kNone, nullptr, {Word(0x48E0)}},
        KeyCase{"Down", SDL_SCANCODE_DOWN, kNone, nullptr, {Word(0x50E0)}},
        KeyCase{"Left", SDL_SCANCODE_LEFT, kNone, nullptr, {Word(0x4BE0)}},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, kNone, nullptr, {Word(0x4DE0)}},
        KeyCase{"Esc", SDL_SCANCODE_ESCAPE, kNone, nullptr, {Word(0x011B)}},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, kNone, nullptr, {Word(0x0E08)}},
        KeyCase{"Tab", SDL_SCANCODE_TAB, kNone, nullptr, {Word(0x0F09)}},
        KeyCase{"Shift+Tab", SDL_SCANCODE_TAB, kShift, nullptr, {Word(0x0F00)}},
        KeyCase{"a", SDL_SCANCODE_A, kNone, "a", {Word(0x1E61)}},
        KeyCase{"Shift+a", SDL_SCANCODE_A, kShift, "A", {Word(0x1E41)}},
        KeyCase{"space", SDL_SCANCODE_SPACE, kNone, " ", {Word(0x3920)}},
        KeyCase{"Shift+2 is @", SDL_SCANCODE_2, kShift, "@", {Word(0x0340)}},
        KeyCase{"F1", SDL_SCANCODE_F1, kNone, nullptr, {Word(0x3B00)}},
        KeyCase{"F12", SDL_SCANCODE_F12, kNone, nullptr, {Word(0x8600)}},
        KeyCase{"Delete", SDL_SCANCODE_DELETE, kNone, nullptr, {Word(0x53E0)}},
        KeyCase{"Ctrl+Home", SDL_SCANCODE_HOME, kCtrl, nullptr, {Word(0x77E0)}},
        KeyCase{"Alt+PageDown", SDL_SCANCODE_PAGEDOWN, kAlt, nullptr, {Word(0xA100)}},
        // Text from the layout: the character, the key's scan code.
        KeyCase{"é on a French 2 key", SDL_SCANCODE_2, kNone, "\xc3\xa9", {Word(0x0382)}},
        KeyCase{"z on a German Y key", SDL_SCANCODE_Y, kNone, "z", {Word(0x157A)}},
        KeyCase{"a character CP437 lacks", SDL_SCANCODE_E, kNone, "\xe2\x82\xac", {}},
        KeyCase{
            "AltGr is text, not Alt", SDL_SCANCODE_Q, KMOD_MODE | KMOD_RALT, "@", {Word(0x1040)}},
        // The keypad: digits with NumLock, its cursor keys without; Shift
        // inverts NumLock.
        KeyCase{"keypad 8, NumLock", SDL_SCANCODE_KP_8, kNum, "8", {Word(0x4838)}},
        KeyCase{"keypad 8", SDL_SCANCODE_KP_8, kNone, nullptr, {Word(0x4800)}},
        KeyCase{"keypad 2, NumLock", SDL_SCANCODE_KP_2, kNum, "2", {Word(0x5032)}},
        KeyCase{"keypad 2", SDL_SCANCODE_KP_2, kNone, nullptr, {Word(0x5000)}},
        KeyCase{
            "Shift+keypad 8, NumLock", SDL_SCANCODE_KP_8, kNum | kShift, nullptr, {Word(0x4800)}},
        KeyCase{"Shift+keypad 8", SDL_SCANCODE_KP_8, kShift, "8", {Word(0x4838)}},
        KeyCase{"keypad 5", SDL_SCANCODE_KP_5, kNone, nullptr, {Word(0x4C00)}},
        KeyCase{"keypad 0, NumLock", SDL_SCANCODE_KP_0, kNum, "0", {Word(0x5230)}},
        KeyCase{"keypad point", SDL_SCANCODE_KP_PERIOD, kNone, nullptr, {Word(0x5300)}},
        KeyCase{"keypad point, NumLock", SDL_SCANCODE_KP_PERIOD, kNum, ".", {Word(0x532E)}},
        KeyCase{"Ctrl+keypad 8", SDL_SCANCODE_KP_8, kCtrl, nullptr, {Word(0x8D00)}},
        KeyCase{"keypad Enter", SDL_SCANCODE_KP_ENTER, kNum, nullptr, {Word(0xE00D)}},
        KeyCase{"keypad /", SDL_SCANCODE_KP_DIVIDE, kNum, "/", {Word(0xE02F)}},
        KeyCase{"keypad *", SDL_SCANCODE_KP_MULTIPLY, kNone, "*", {Word(0x372A)}},
        KeyCase{"keypad -", SDL_SCANCODE_KP_MINUS, kNone, "-", {Word(0x4A2D)}},
        KeyCase{"keypad +", SDL_SCANCODE_KP_PLUS, kNone, "+", {Word(0x4E2B)}},
        KeyCase{"Alt+keypad -", SDL_SCANCODE_KP_MINUS, kAlt, nullptr, {Word(0x4A00)}},
        // The Ctrl and Alt rows, by the key's place on the US layout.
        KeyCase{"Ctrl+a", SDL_SCANCODE_A, kCtrl, nullptr, {Word(0x1E01)}},
        KeyCase{"Ctrl+Shift+z", SDL_SCANCODE_Z, kCtrl | kShift, nullptr, {Word(0x2C1A)}},
        KeyCase{"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, kCtrl, nullptr, {Word(0x1A1B)}},
        KeyCase{"Ctrl+6", SDL_SCANCODE_6, kCtrl, nullptr, {Word(0x071E)}},
        KeyCase{"Ctrl+2", SDL_SCANCODE_2, kCtrl, nullptr, {Word(0x0300)}},
        KeyCase{"Ctrl+1 has no key word", SDL_SCANCODE_1, kCtrl, nullptr, {}},
        KeyCase{"Ctrl+space", SDL_SCANCODE_SPACE, kCtrl, nullptr, {Word(0x3920)}},
        KeyCase{"Alt+a, its text swallowed", SDL_SCANCODE_A, kAlt, "a", {Word(0x1E00)}},
        KeyCase{"Alt+m", SDL_SCANCODE_M, KMOD_RALT, nullptr, {Word(0x3200)}},
        KeyCase{"Alt+1", SDL_SCANCODE_1, kAlt, nullptr, {Word(0x7800)}},
        KeyCase{"Alt+0", SDL_SCANCODE_0, kAlt, nullptr, {Word(0x8100)}},
        KeyCase{"Alt+=", SDL_SCANCODE_EQUALS, kAlt, nullptr, {Word(0x8300)}},
        KeyCase{"Alt+Esc", SDL_SCANCODE_ESCAPE, kAlt, nullptr, {Word(0x0100)}},
        KeyCase{"Alt+F4", SDL_SCANCODE_F4, kAlt, nullptr, {Word(0x6B00)}},
        // Break: Ctrl+C, and the Pause/Break key with Ctrl or without.
        KeyCase{"Ctrl+C", SDL_SCANCODE_C, kCtrl, nullptr, {kBreakKey}},
        KeyCase{"Pause", SDL_SCANCODE_PAUSE, kNone, nullptr, {kBreakKey}},
        KeyCase{"Ctrl+Break", SDL_SCANCODE_PAUSE, kCtrl, nullptr, {kBreakKey}},
        // Keys the PC does not report.
        KeyCase{"Shift alone", SDL_SCANCODE_LSHIFT, kShift, nullptr, {}},
        KeyCase{"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, kNum, nullptr, {}},
        KeyCase{"Print Screen", SDL_SCANCODE_PRINTSCREEN, kNone, nullptr, {}}));

TEST(WindowKeyboard, AltWithKeypadDigitsTypesThatCodeWhenAltIsLetGo) {
  WindowKeyboard keyboard;
  keyboard.KeyDown(SDL_SCANCODE_LALT, kAlt);
  for (SDL_Scancode digit : {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0}) {
    keyboard.KeyDown(digit, kAlt | kNum);
    keyboard.Text("1");  // whatever the desktop makes of it is not typed
    keyboard.KeyUp(digit);
  }
  EXPECT_FALSE(keyboard.NextKey()) << "nothing until Alt is let go";
  keyboard.KeyUp(SDL_SCANCODE_LALT);
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0, 130}));
  EXPECT_FALSE(keyboard.NextKey());

  // Above 255 the code wraps, as the BIOS's byte does; Alt alone types nothing.
  keyboard.KeyDown(SDL_SCANCODE_LALT, kAlt);
  for (SDL_Scancode digit : {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}) {
    keyboard.KeyDown(digit, kAlt);
  }
  keyboard.KeyUp(SDL_SCANCODE_LALT);
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0, 300 - 256}));
  keyboard.KeyDown(SDL_SCANCODE_LALT, kAlt);
  keyboard.KeyUp(SDL_SCANCODE_LALT);
  EXPECT_FALSE(keyboard.NextKey());
}

TEST(WindowKeyboard, TextWithoutAKeyAndComposedTextKeepTheirCharacters) {
  WindowKeyboard keyboard;
  // A dead key, then the letter: the composed character comes with the
  // letter's key; an input method's text comes with no key at all.
  keyboard.KeyDown(SDL_SCANCODE_APOSTROPHE, kNone);
  keyboard.KeyDown(SDL_SCANCODE_E, kNone);
  keyboard.Text("\xc3\xa9");
  keyboard.Text("\xc3\xbc!");
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0x12, 0x82}));
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0, 0x81}));
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0x02, '!'}));
  EXPECT_FALSE(keyboard.NextKey());
}

// Text is decoded strictly: an overlong form, a stray continuation byte
// and a lead byte whose sequence breaks off type nothing, and what follows
// them is read afresh.
TEST(WindowKeyboard, MalformedTextTypesNothing) {
  WindowKeyboard keyboard;
  keyboard.Text("\xc1\x81\xe0\x80\xa1\xed\xa0\x80\xc3(x");
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0x0A, '('}));
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0x2D, 'x'}));
  EXPECT_FALSE(keyboard.NextKey());
}

TEST(WindowGeometry, ScalesByWholeMultiplesCentredAndShrinksOnlyBelowOne) {
  struct Case {
    int width, height;
    SDL_Rect expected;
  };
  const Case cases[] = {
      {720, 400, {0, 0, 720, 400}},       {1440, 800, {0, 0, 1440, 800}},
      {1600, 1000, {80, 100, 1440, 800}}, {1439, 1200, {359, 400, 720, 400}},
      {2160, 900, {360, 50, 1440, 800}},  {360, 400, {0, 100, 360, 200}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = PictureRect(c.width, c.height);
    EXPECT_EQ((std::vector{r.x, r.y, r.w, r.h}),
              (std::vector{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
        << c.width << " x " << c.height;
  }
  EXPECT_EQ(WholeScale(1920, 1080 - 48), 2);
  EXPECT_EQ(WholeScale(3840, 2160 - 48), 5);
  EXPECT_EQ(WholeScale(640, 480), 1);
}

TEST(WindowBlink, CursorTogglesEveryEightFramesAndTextEverySixteenAt70Hz) {
  // 8 frames at 70 Hz are 114.3 ms.
  EXPECT_TRUE(BlinkPhaseAt(0).cursor_lit);
  EXPECT_TRUE(BlinkPhaseAt(114).cursor_lit);
  EXPECT_FALSE(BlinkPhaseAt(115).cursor_lit);
  EXPECT_TRUE(BlinkPhaseAt(115).blink_lit);
  EXPECT_TRUE(BlinkPhaseAt(229).cursor_lit);
  EXPECT_FALSE(BlinkPhaseAt(229).blink_lit);
  EXPECT_EQ(NextBlinkToggle(0), 115);
  EXPECT_EQ(NextBlinkToggle(115), 229);
  EXPECT_EQ(NextBlinkToggle(1000), 1029);  // frame 70: the next multiple of 8 is 72
  // Over a minute the cursor blinks at 70 / 16 = 4.375 Hz, with no drift.
  int toggles = 0;
  for (TimeMs t = 0; t < 60'000; t = NextBlinkToggle(t)) ++toggles;
  EXPECT_EQ(toggles, 60 * 70 / 8);
}

TEST(HostChoice, WindowWithoutATerminalOrWhenAskedTerminalOtherwise) {
  struct Case {
    bool window_option, on_terminal, display;
    Host expected;
  };
  const Case cases[] = {
      {false, true, true, Host::kTerminal}, {false, true, false, Host::kTerminal},
      {false, false, true, Host::kWindow},  {false, false, false, Host::kTerminal},
      {true, true, true, Host::kWindow},    {true, false, false, Host::kWindow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseHost(c.window_option, c.on_terminal, c.display), c.expected)
        << "--window " << c.window_option << ", terminal " << c.on_terminal << ", display "
        << c.display;
  }
}

}  // namespace
}  // namespace korvane
