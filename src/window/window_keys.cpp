#include "window/window_keys.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace korvane {

namespace {

// The keys that are not text. The keypad's digit keys are its cursor keys
// while NumLock is off (or Shift inverts it); `digit` is what they type with
// Alt held.
struct NamedKey {
  SDL_Scancode scancode;
  PcKey key;
  PcKey without_numlock;
  int digit = -1;
};
constexpr NamedKey Key(SDL_Scancode scancode, PcKey key) {
  return NamedKey{scancode, key, key};
}
constexpr NamedKey Keypad(SDL_Scancode scancode, PcKey digit_key, PcKey cursor_key, int digit) {
  return NamedKey{scancode, digit_key, cursor_key, digit};
}
constexpr NamedKey kNamedKeys[] = {
    Key(SDL_SCANCODE_ESCAPE, PcKey::kEsc),
    Key(SDL_SCANCODE_RETURN, PcKey::kEnter),
    Key(SDL_SCANCODE_RETURN2, PcKey::kEnter),
    Key(SDL_SCANCODE_TAB, PcKey::kTab),
    Key(SDL_SCANCODE_BACKSPACE, PcKey::kBackspace),
    Key(SDL_SCANCODE_UP, PcKey::kUp),
    Key(SDL_SCANCODE_DOWN, PcKey::kDown),
    Key(SDL_SCANCODE_LEFT, PcKey::kLeft),
    Key(SDL_SCANCODE_RIGHT, PcKey::kRight),
    Key(SDL_SCANCODE_HOME, PcKey::kHome),
    Key(SDL_SCANCODE_END, PcKey::kEnd),
    Key(SDL_SCANCODE_PAGEUP, PcKey::kPageUp),
    Key(SDL_SCANCODE_PAGEDOWN, PcKey::kPageDown),
    Key(SDL_SCANCODE_INSERT, PcKey::kInsert),
    Key(SDL_SCANCODE_DELETE, PcKey::kDelete),
    Key(SDL_SCANCODE_F1, PcKey::kF1),
    Key(SDL_SCANCODE_F2, PcKey::kF2),
    Key(SDL_SCANCODE_F3, PcKey::kF3),
    Key(SDL_SCANCODE_F4, PcKey::kF4),
    Key(SDL_SCANCODE_F5, PcKey::kF5),
    Key(SDL_SCANCODE_F6, PcKey::kF6),
    Key(SDL_SCANCODE_F7, PcKey::kF7),
    Key(SDL_SCANCODE_F8, PcKey::kF8),
    Key(SDL_SCANCODE_F9, PcKey::kF9),
    Key(SDL_SCANCODE_F10, PcKey::kF10),
    Key(SDL_SCANCODE_F11, PcKey::kF11),
    Key(SDL_SCANCODE_F12, PcKey::kF12),
    Keypad(SDL_SCANCODE_KP_0, PcKey::kKp0, PcKey::kKpInsert, 0),
    Keypad(SDL_SCANCODE_KP_1, PcKey::kKp1, PcKey::kKpEnd, 1),
    Keypad(SDL_SCANCODE_KP_2, PcKey::kKp2, PcKey::kKpDown, 2),
    Keypad(SDL_SCANCODE_KP_3, PcKey::kKp3, PcKey::kKpPageDown, 3),
    Keypad(SDL_SCANCODE_KP_4, PcKey::kKp4, PcKey::kKpLeft, 4),
    Keypad(SDL_SCANCODE_KP_5, PcKey::kKp5, PcKey::kKpBegin, 5),
    Keypad(SDL_SCANCODE_KP_6, PcKey::kKp6, PcKey::kKpRight, 6),
    Keypad(SDL_SCANCODE_KP_7, PcKey::kKp7, PcKey::kKpHome, 7),
    Keypad(SDL_SCANCODE_KP_8, PcKey::kKp8, PcKey::kKpUp, 8),
    Keypad(SDL_SCANCODE_KP_9, PcKey::kKp9, PcKey::kKpPageUp, 9),
    Keypad(SDL_SCANCODE_KP_PERIOD, PcKey::kKpPoint, PcKey::kKpDelete, -1),
    Key(SDL_SCANCODE_KP_ENTER, PcKey::kKpEnter),
    Key(SDL_SCANCODE_KP_DIVIDE, PcKey::kKpSlash),
    Key(SDL_SCANCODE_KP_MULTIPLY, PcKey::kKpStar),
    Key(SDL_SCANCODE_KP_MINUS, PcKey::kKpMinus),
    Key(SDL_SCANCODE_KP_PLUS, PcKey::kKpPlus),
};

// The character keys by their place, as the US layout labels them; what
// Ctrl and Alt make of them is read from this.
struct CharacterKey {
  SDL_Scancode scancode;
  char us_character;
};
constexpr CharacterKey kCharacterKeys[] = {
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},
    {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_MINUS, '-'},
    {SDL_SCANCODE_EQUALS, '='},
    {SDL_SCANCODE_LEFTBRACKET, '['},
    {SDL_SCANCODE_RIGHTBRACKET, ']'},
    {SDL_SCANCODE_BACKSLASH, '\\'},
    {SDL_SCANCODE_NONUSHASH, '\\'},  // the ISO keyboard's key beside Enter sits where \ does
    {SDL_SCANCODE_SEMICOLON, ';'},
    {SDL_SCANCODE_APOSTROPHE, '\''},
    {SDL_SCANCODE_GRAVE, '`'},
    {SDL_SCANCODE_COMMA, ','},
    {SDL_SCANCODE_PERIOD, '.'},
    {SDL_SCANCODE_SLASH, '/'},
    {SDL_SCANCODE_SPACE, ' '},
};

const NamedKey* FindNamedKey(SDL_Scancode scancode) {
  for (const NamedKey& entry : kNamedKeys) {
    if (entry.scancode == scancode) return &entry;
  }
  return nullptr;
}

// The US character of a character key; 0 for any other key.
char UsCharacterOf(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
  }
  for (const CharacterKey& entry : kCharacterKeys) {
    if (entry.scancode == scancode) return entry.us_character;
  }
  return 0;
}

}  // namespace

bool IsModifierKey(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
         scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
         scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MODE ||
         scancode == SDL_SCANCODE_APPLICATION;
}

void WindowKeyboard::KeyDown(SDL_Scancode scancode, std::uint16_t modifiers) {
  swallow_text_ = false;
  text_scan_ = 0;
  // AltGr (SDL's Mode) is the layout's third level: its keys are text.
  const bool alt_gr = (modifiers & KMOD_MODE) != 0;
  const KeyModifiers mods{.shift = (modifiers & KMOD_SHIFT) != 0,
                          .alt = !alt_gr && (modifiers & KMOD_ALT) != 0,
                          .ctrl = !alt_gr && (modifiers & KMOD_CTRL) != 0};

  if (scancode == SDL_SCANCODE_PAUSE) {  // Break, with Ctrl or without
    Push(kBreakKey);
    swallow_text_ = true;
    return;
  }
  if (const NamedKey* named = FindNamedKey(scancode)) {
    swallow_text_ = true;
    if (mods.alt && named->digit >= 0) {
      alt_code_.Digit(named->digit);
      return;
    }
    const bool numlock = (modifiers & KMOD_NUM) != 0;
    const PcKey key = numlock != mods.shift ? named->key : named->without_numlock;
    Push(PcKeyEvent(key, mods));
    return;
  }
  const char us = UsCharacterOf(scancode);
  if (us == 0) return;
  if (mods.alt || mods.ctrl) {
    if (const auto key = PcCharacterKeyEvent(static_cast<char32_t>(us), mods)) Push(*key);
    swallow_text_ = true;
    return;
  }
  // Plain typing: the character comes with the text event, this key's scan
  // code with it.
  text_scan_ = PcCharacterKeyEvent(static_cast<char32_t>(us), {})->scan;
}

void WindowKeyboard::KeyUp(SDL_Scancode scancode) {
  if (scancode != SDL_SCANCODE_LALT && scancode != SDL_SCANCODE_RALT) return;
  if (const auto key = alt_code_.Release()) Push(*key);
}

void WindowKeyboard::Text(std::string_view utf8) {
  if (swallow_text_) {
    swallow_text_ = false;
    return;
  }
  while (!utf8.empty()) {
    const auto c = TakeUtf8(utf8);
    if (!c) continue;
    auto key = PcCharacterKeyEvent(*c, {});
    if (!key) continue;  // not in CP437
    if (text_scan_ != 0) key->scan = text_scan_;
    text_scan_ = 0;  // the rest of a composed text has no key of its own
    Push(*key);
  }
}

std::optional<KeyEvent> WindowKeyboard::NextKey() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowKeyboard::Clear() {
  keys_.clear();
  swallow_text_ = false;
  text_scan_ = 0;
  alt_code_.Clear();
}

}  // namespace korvane
