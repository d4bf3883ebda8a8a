#include "web/web_keys.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace korvane {

namespace {

// The keys that are not text, by their DOM `code`. A keypad digit key is its
// cursor key when the browser names it so (NumLock off, or Shift held);
// `digit` is what it types with Alt held.
struct NamedKey {
  std::string_view code;
  PcKey key;
  PcKey without_numlock;
  int digit = -1;
};
constexpr NamedKey Key(std::string_view code, PcKey key) {
  return NamedKey{code, key, key};
}
constexpr NamedKey Keypad(std::string_view code, PcKey digit_key, PcKey cursor_key, int digit) {
  return NamedKey{code, digit_key, cursor_key, digit};
}
constexpr NamedKey kNamedKeys[] = {
    Key("Escape", PcKey::kEsc),
    Key("Enter", PcKey::kEnter),
    Key("Tab", PcKey::kTab),
    Key("Backspace", PcKey::kBackspace),
    Key("ArrowUp", PcKey::kUp),
    Key("ArrowDown", PcKey::kDown),
    Key("ArrowLeft", PcKey::kLeft),
    Key("ArrowRight", PcKey::kRight),
    Key("Home", PcKey::kHome),
    Key("End", PcKey::kEnd),
    Key("PageUp", PcKey::kPageUp),
    Key("PageDown", PcKey::kPageDown),
    Key("Insert", PcKey::kInsert),
    Key("Delete", PcKey::kDelete),
    Key("F1", PcKey::kF1),
    Key("F2", PcKey::kF2),
    Key("F3", PcKey::kF3),
    Key("F4", PcKey::kF4),
    Key("F5", PcKey::kF5),
    Key("F6", PcKey::kF6),
    Key("F7", PcKey::kF7),
    Key("F8", PcKey::kF8),
    Key("F9", PcKey::kF9),
    Key("F10", PcKey::kF10),
    Key("F11", PcKey::kF11),
    Key("F12", PcKey::kF12),
    Keypad("Numpad0", PcKey::kKp0, PcKey::kKpInsert, 0),
    Keypad("Numpad1", PcKey::kKp1, PcKey::kKpEnd, 1),
    Keypad("Numpad2", PcKey::kKp2, PcKey::kKpDown, 2),
    Keypad("Numpad3", PcKey::kKp3, PcKey::kKpPageDown, 3),
    Keypad("Numpad4", PcKey::kKp4, PcKey::kKpLeft, 4),
    Keypad("Numpad5", PcKey::kKp5, PcKey::kKpBegin, 5),
    Keypad("Numpad6", PcKey::kKp6, PcKey::kKpRight, 6),
    Keypad("Numpad7", PcKey::kKp7, PcKey::kKpHome, 7),
    Keypad("Numpad8", PcKey::kKp8, PcKey::kKpUp, 8),
    Keypad("Numpad9", PcKey::kKp9, PcKey::kKpPageUp, 9),
    Keypad("NumpadDecimal", PcKey::kKpPoint, PcKey::kKpDelete, -1),
    Key("NumpadEnter", PcKey::kKpEnter),
    Key("NumpadDivide", PcKey::kKpSlash),
    Key("NumpadMultiply", PcKey::kKpStar),
    Key("NumpadSubtract", PcKey::kKpMinus),
    Key("NumpadAdd", PcKey::kKpPlus),
};

// The character keys by their place, as the US layout labels them; what
// Ctrl and Alt make of them is read from this.
struct CharacterKey {
  std::string_view code;
  char us_character;
};
constexpr CharacterKey kCharacterKeys[] = {
    {"Minus", '-'},      {"Equal", '='},          {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Backslash", '\\'}, {"IntlBackslash", '\\'}, {"Semicolon", ';'},   {"Quote", '\''},
    {"Backquote", '`'},  {"Comma", ','},          {"Period", '.'},      {"Slash", '/'},
    {"Space", ' '},
};

const NamedKey* FindNamedKey(std::string_view code) {
  for (const NamedKey& entry : kNamedKeys) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// The US character of a character key ("KeyA", "Digit1", "Comma", ...); 0
// for any other key.
char UsCharacterOf(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  for (const CharacterKey& entry : kCharacterKeys) {
    if (entry.code == code) return entry.us_character;
  }
  return 0;
}

// The one character a `key` value names ("a", "é"); nothing for the names of
// keys ("Enter", "Dead", "Unidentified").
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto c = TakeUtf8(key);
  if (!c || !key.empty()) return std::nullopt;
  return c;
}

}  // namespace

bool WebKeyboard::KeyDown(std::string_view code, std::string_view key, DomModifiers modifiers) {
  // AltGr is the layout's third level: its keys are text (a browser on
  // Windows reports it as Ctrl and Alt held as well).
  const bool alt_gr = modifiers.alt_graph;
  const KeyModifiers mods{modifiers.shift, !alt_gr && modifiers.alt, !alt_gr && modifiers.ctrl};

  // Break, with Ctrl or without; Ctrl+Pause names itself "Cancel".
  if (code == "Pause" || key == "Cancel") {
    Push(KeyEvent{0, 0, true});
    return true;
  }
  if (const NamedKey* named = FindNamedKey(code)) {
    if (mods.alt && named->digit >= 0) {
      alt_code_.Digit(named->digit);
      return true;
    }
    // The browser names a keypad key by what NumLock (and Shift) make of it.
    const bool digit_form = SingleCharacter(key).has_value();
    Push(PcKeyEvent(digit_form ? named->key : named->without_numlock, mods));
    return true;
  }
  const char us = UsCharacterOf(code);
  if (us != 0 && (mods.alt || mods.ctrl)) {
    if (const auto word = PcCharacterKeyEvent(static_cast<char32_t>(us), mods)) Push(*word);
    return true;
  }
  // Plain typing: the character the layout made, with this key's scan code.
  const auto c = SingleCharacter(key);
  if (!c || mods.alt || mods.ctrl) return false;
  auto word = PcCharacterKeyEvent(*c, {});
  if (!word) return true;  // not in CP437: typed as nothing
  if (us != 0) word->scan = PcCharacterKeyEvent(static_cast<char32_t>(us), {})->scan;
  Push(*word);
  return true;
}

void WebKeyboard::KeyUp(std::string_view code) {
  if (code != "AltLeft" && code != "AltRight") return;
  if (const auto key = alt_code_.Release()) Push(*key);
}

void WebKeyboard::Text(std::string_view utf8) {
  while (!utf8.empty()) {
    const auto c = TakeUtf8(utf8);
    if (!c) continue;
    if (const auto word = PcCharacterKeyEvent(*c, {})) Push(*word);
  }
}

std::optional<KeyEvent> WebKeyboard::NextKey() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

void WebKeyboard::Clear() {
  keys_.clear();
  alt_code_.Clear();
}

}  // namespace korvane
