// The web page's keys as the PC reads them: DOM keyboard events (`code`,
// `key`, modifiers, as browsers send them) to key words; the keypad by what
// the browser names its keys with NumLock on and off, the Ctrl and Alt rows
// by place, text from the layout, Break, Alt with keypad digits, and the
// on-screen keyboard's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/web_keys.h"

namespace korvane {
namespace {

constexpr DomModifiers kNone{};
constexpr DomModifiers kShift{true, false, false, false};
constexpr DomModifiers kCtrl{false, true, false, false};
constexpr DomModifiers kAlt{false, false, true, false};
constexpr KeyEvent kBreak{0, 0, true};

KeyEvent Word(std::uint16_t word) {
  return KeyEvent{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

struct DomKeyCase {
  const char* name;
  const char* code;
  const char* key;
  DomModifiers modifiers;
  std::vector<KeyEvent> expected;
  bool taken = true;  // kept from the browser
};

std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string out;
  char buffer[32];
  for (const KeyEvent& key : keys) {
    std::snprintf(buffer, sizeof buffer, "%s%02X%02X ", key.is_break ? "break " : "", key.scan,
                  key.ch);
    out += buffer;
  }
  return out.empty() ? "nothing" : out;
}

class WebKeyTable : public ::testing::TestWithParam<DomKeyCase> {};

TEST_P(WebKeyTable, GivesThePcKeyWord) {
  const DomKeyCase& c = GetParam();
  WebKeyboard keyboard;
  const bool taken = keyboard.KeyDown(c.code, c.key, c.modifiers);
  keyboard.KeyUp(c.code);
  std::vector<KeyEvent> keys;
  while (auto key = keyboard.NextKey()) keys.push_back(*key);
  EXPECT_EQ(keys, c.expected) << c.name << ": got " << Describe(keys) << ", want "
                              << Describe(c.expected);
  EXPECT_EQ(taken, c.taken) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WebKeyTable,
    ::testing::Values(
        // What the menu and the line editor read.
        DomKeyCase{"Enter", "Enter", "Enter", kNone, {Word(0x1C0D)}},
        DomKeyCase{"Ctrl+Enter", "Enter", "Enter", kCtrl, {Word(0x1C0A)}},
        DomKeyCase{"Up", "ArrowUp", "ArrowUp", kNone, {Word(0x48E0)}},
        DomKeyCase{"Down", "ArrowDown", "ArrowDown", kNone, {Word(0x50E0)}},
        DomKeyCase{"Esc", "Escape", "Escape", kNone, {Word(0x011B)}},
        DomKeyCase{"Backspace", "Backspace", "Backspace", kNone, {Word(0x0E08)}},
        DomKeyCase{"Shift+Tab", "Tab", "Tab", kShift, {Word(0x0F00)}},
        DomKeyCase{"a", "KeyA", "a", kNone, {Word(0x1E61)}},
        DomKeyCase{"Shift+a", "KeyA", "A", kShift, {Word(0x1E41)}},
        DomKeyCase{"space", "Space", " ", kNone, {Word(0x3920)}},
        DomKeyCase{"Shift+2 is @", "Digit2", "@", kShift, {Word(0x0340)}},
        DomKeyCase{"F12", "F12", "F12", kNone, {Word(0x8600)}},
        DomKeyCase{"Alt+PageDown", "PageDown", "PageDown", kAlt, {Word(0xA100)}},
        // Text from the layout: the character, the key's scan code.
        DomKeyCase{"é on a French 2 key", "Digit2", "\xc3\xa9", kNone, {Word(0x0382)}},
        DomKeyCase{"z on a German Y key", "KeyY", "z", kNone, {Word(0x157A)}},
        DomKeyCase{"a character CP437 lacks", "KeyE", "\xe2\x82\xac", kNone, {}},
        DomKeyCase{
            "AltGr is text, not Ctrl+Alt", "KeyQ", "@", {false, true, true, true}, {Word(0x1040)}},
        DomKeyCase{"a key without a place", "", "\xc3\xbc", kNone, {Word(0x0081)}},
        // The keypad: the browser names its keys by what NumLock makes of them.
        DomKeyCase{"keypad 8, NumLock", "Numpad8", "8", kNone, {Word(0x4838)}},
        DomKeyCase{"keypad 8", "Numpad8", "ArrowUp", kNone, {Word(0x4800)}},
        DomKeyCase{"keypad 5", "Numpad5", "Clear", kNone, {Word(0x4C00)}},
        DomKeyCase{"keypad point", "NumpadDecimal", "Delete", kNone, {Word(0x5300)}},
        DomKeyCase{"keypad point, NumLock", "NumpadDecimal", ".", kNone, {Word(0x532E)}},
        DomKeyCase{"Ctrl+keypad 8", "Numpad8", "ArrowUp", kCtrl, {Word(0x8D00)}},
        DomKeyCase{"keypad Enter", "NumpadEnter", "Enter", kNone, {Word(0xE00D)}},
        DomKeyCase{"keypad /", "NumpadDivide", "/", kNone, {Word(0xE02F)}},
        // The Ctrl and Alt rows, by the key's place on the US layout.
        DomKeyCase{"Ctrl+a", "KeyA", "a", kCtrl, {Word(0x1E01)}},
        DomKeyCase{"Ctrl+[", "BracketLeft", "[", kCtrl, {Word(0x1A1B)}},
        DomKeyCase{"Ctrl+1 has no key word", "Digit1", "1", kCtrl, {}},
        DomKeyCase{"Alt+a on an AZERTY Q key", "KeyQ", "a", kAlt, {Word(0x1000)}},
        DomKeyCase{"Alt+=", "Equal", "=", kAlt, {Word(0x8300)}},
        // Break: Ctrl+C, and the Pause/Break key with Ctrl ("Cancel") or without.
        DomKeyCase{"Ctrl+C", "KeyC", "c", kCtrl, {kBreak}},
        DomKeyCase{"Pause", "Pause", "Pause", kNone, {kBreak}},
        DomKeyCase{"Ctrl+Break", "Pause", "Cancel", kCtrl, {kBreak}},
        // Keys the PC does not report, left to the browser.
        DomKeyCase{"Shift alone", "ShiftLeft", "Shift", kShift, {}, false},
        DomKeyCase{"a dead key", "BracketLeft", "Dead", kNone, {}, false},
        DomKeyCase{"an on-screen keyboard's key", "", "Unidentified", kNone, {}, false},
        DomKeyCase{"Ctrl+F5 is the program's, not a reload", "F5", "F5", kCtrl, {Word(0x6200)}}));

TEST(WebKeyboard, AltWithKeypadDigitsTypesThatCodeWhenAltIsLetGo) {
  WebKeyboard keyboard;
  keyboard.KeyDown("AltLeft", "Alt", kAlt);
  for (const char* digit : {"Numpad1", "Numpad3", "Numpad0"}) keyboard.KeyDown(digit, "1", kAlt);
  EXPECT_FALSE(keyboard.NextKey()) << "nothing until Alt is let go";
  keyboard.KeyUp("AltLeft");
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0, 130}));
  EXPECT_FALSE(keyboard.NextKey());

  // Above 255 the code wraps, as the BIOS's byte does; Alt alone types nothing.
  keyboard.KeyDown("AltRight", "Alt", kAlt);
  for (const char* digit : {"Numpad3", "Numpad0", "Numpad0"}) keyboard.KeyDown(digit, "End", kAlt);
  keyboard.KeyUp("AltRight");
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0, 300 - 256}));
  keyboard.KeyDown("AltLeft", "Alt", kAlt);
  keyboard.KeyUp("AltLeft");
  EXPECT_FALSE(keyboard.NextKey());
}

TEST(WebKeyboard, OnScreenKeyboardTextKeepsItsCharactersAndDropsWhatCp437Lacks) {
  WebKeyboard keyboard;
  keyboard.Text("a\xc3\xa9\xe2\x82\xac!");
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0x1E, 'a'}));
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0, 0x82}));
  EXPECT_EQ(keyboard.NextKey(), (KeyEvent{0x02, '!'}));
  EXPECT_FALSE(keyboard.NextKey());
}

}  // namespace
}  // namespace korvane
