/*
 * Turns a key and its modifiers into one key event, by two routes. Keys that are not text are
 * looked up in a table with a row per key, while characters take their scan code from an array
 * built at compile time out of the rows of the US layout. Both routes test Alt first, then Ctrl,
 * then Shift. The character route can return nothing; the other gives an event for whatever key it
 * is passed.
 */
#include "console/pc_keys.h"

#include <array>

#include "console/cp437.h"

namespace korvane {

namespace {

// The key words (scan code high, character code low) the extended keyboard
// read gives for each key, alone and with Shift, Ctrl or Alt. kSame: the
// combination reads as the key alone.
constexpr std::uint16_t kSame = 0xFFFF;
struct KeyWords {
  PcKey key;
  std::uint16_t plain, shift, ctrl, alt;
};
constexpr KeyWords kKeyWords[] = {
    {PcKey::kEsc, 0x011B, kSame, kSame, 0x0100},
    {PcKey::kEnter, 0x1C0D, kSame, 0x1C0A, 0x1C00},
    {PcKey::kTab, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {PcKey::kBackspace, 0x0E08, kSame, 0x0E7F, 0x0E00},
    {PcKey::kUp, 0x48E0, kSame, 0x8DE0, 0x9800},
    {PcKey::kDown, 0x50E0, kSame, 0x91E0, 0xA000},
    {PcKey::kRight, 0x4DE0, kSame, 0x74E0, 0x9D00},
    {PcKey::kLeft, 0x4BE0, kSame, 0x73E0, 0x9B00},
    {PcKey::kHome, 0x47E0, kSame, 0x77E0, 0x9700},
    {PcKey::kEnd, 0x4FE0, kSame, 0x75E0, 0x9F00},
    {PcKey::kPageUp, 0x49E0, kSame, 0x84E0, 0x9900},
    {PcKey::kPageDown, 0x51E0, kSame, 0x76E0, 0xA100},
    {PcKey::kInsert, 0x52E0, kSame, 0x92E0, 0xA200},
    {PcKey::kDelete, 0x53E0, kSame, 0x93E0, 0xA300},
    {PcKey::kF1, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {PcKey::kF2, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {PcKey::kF3, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {PcKey::kF4, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {PcKey::kF5, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {PcKey::kF6, 0x4000, 0x5900, 0x6300, 0x6D00},
    {PcKey::kF7, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {PcKey::kF8, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {PcKey::kF9, 0x4300, 0x5C00, 0x6600, 0x7000},
    {PcKey::kF10, 0x4400, 0x5D00, 0x6700, 0x7100},
    {PcKey::kF11, 0x8500, 0x8700, 0x8900, 0x8B00},
    {PcKey::kF12, 0x8600, 0x8800, 0x8A00, 0x8C00},
    {PcKey::kKp0, 0x5230, kSame, kSame, kSame},
    {PcKey::kKp1, 0x4F31, kSame, kSame, kSame},
    {PcKey::kKp2, 0x5032, kSame, kSame, kSame},
    {PcKey::kKp3, 0x5133, kSame, kSame, kSame},
    {PcKey::kKp4, 0x4B34, kSame, kSame, kSame},
    {PcKey::kKp5, 0x4C35, kSame, kSame, kSame},
    {PcKey::kKp6, 0x4D36, kSame, kSame, kSame},
    {PcKey::kKp7, 0x4737, kSame, kSame, kSame},
    {PcKey::kKp8, 0x4838, kSame, kSame, kSame},
    {PcKey::kKp9, 0x4939, kSame, kSame, kSame},
    {PcKey::kKpPoint, 0x532E, kSame, kSame, kSame},
    {PcKey::kKpEnter, 0xE00D, kSame, 0xE00A, 0xA600},
    {PcKey::kKpSlash, 0xE02F, kSame, 0x9500, 0xA400},
    {PcKey::kKpStar, 0x372A, kSame, 0x9600, 0x3700},
    {PcKey::kKpMinus, 0x4A2D, kSame, 0x8E00, 0x4A00},
    {PcKey::kKpPlus, 0x4E2B, kSame, 0x9000, 0x4E00},
    {PcKey::kKpHome, 0x4700, kSame, 0x7700, kSame},
    {PcKey::kKpUp, 0x4800, kSame, 0x8D00, kSame},
    {PcKey::kKpPageUp, 0x4900, kSame, 0x8400, kSame},
    {PcKey::kKpLeft, 0x4B00, kSame, 0x7300, kSame},
    {PcKey::kKpBegin, 0x4C00, kSame, 0x8F00, kSame},
    {PcKey::kKpRight, 0x4D00, kSame, 0x7400, kSame},
    {PcKey::kKpEnd, 0x4F00, kSame, 0x7500, kSame},
    {PcKey::kKpDown, 0x5000, kSame, 0x9100, kSame},
    {PcKey::kKpPageDown, 0x5100, kSame, 0x7600, kSame},
    {PcKey::kKpInsert, 0x5200, kSame, 0x9200, kSame},
    {PcKey::kKpDelete, 0x5300, kSame, 0x9300, kSame},
};

// Takes the high byte of the key's plain word: kEnter has 0x1C0D, which gives 0x1C. A key without
// a row would give 0.
constexpr std::uint8_t ScanCodeOf(PcKey key) {
  for (const KeyWords& words : kKeyWords) {
    if (words.key == key) return static_cast<std::uint8_t>(words.plain >> 8);
  }
  return 0;
}
// Ties the scan codes published in the header to the table, so changing one without the other
// stops the build.
static_assert(ScanCodeOf(PcKey::kEnter) == kScanEnter && ScanCodeOf(PcKey::kUp) == kScanUp &&
              ScanCodeOf(PcKey::kDown) == kScanDown);

// Scan codes of the US layout's character keys, by the character they
// produce unshifted and shifted.
constexpr std::array<std::uint8_t, 128> MakeAsciiScanCodes() {
  // Starts as all zeros, so a character that no row below produces keeps scan code 0.
  std::array<std::uint8_t, 128> scan{};
  struct Row {
    const char* plain;
    const char* shifted;
    std::uint8_t first_scan;
  };
  // The two strings of a row must line up position by position, since the loop reads both with one
  // index and stops at the end of the first.
  constexpr Row rows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
  };
  for (const Row& row : rows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      // Scan codes run on along a row: "s" is at index 1 of the row that starts at 0x1E, so both
      // "s" and "S" get 0x1F.
      scan[static_cast<std::size_t>(row.plain[i])] = static_cast<std::uint8_t>(row.first_scan + i);
      scan[static_cast<std::size_t>(row.shifted[i])] =
          static_cast<std::uint8_t>(row.first_scan + i);
    }
  }
  scan[' '] = 0x39;
  return scan;
}
constexpr std::array<std::uint8_t, 128> kAsciiScan = MakeAsciiScanCodes();

// Ctrl with the punctuation keys that have a control code on the PC.
struct CtrlPunctuation {
  char ch;
  std::uint16_t word;
};
// Both characters of a key are listed, so Ctrl gives the same word whether or not Shift changed
// the character: "6" and "^" both read as 0x071E.
constexpr CtrlPunctuation kCtrlPunctuation[] = {
    {'[', 0x1A1B}, {'{', 0x1A1B}, {']', 0x1B1D}, {'}', 0x1B1D}, {'\\', 0x2B1C}, {'|', 0x2B1C},
    {'-', 0x0C1F}, {'_', 0x0C1F}, {'6', 0x071E}, {'^', 0x071E}, {'2', 0x0300},  {'@', 0x0300},
};

// Alt with the digit row reads as scan codes of their own.
constexpr std::uint8_t AltDigitRowScan(char c) {
  // "1" gives 0x78 and "9" gives 0x80, and the codes go on from there with "0", "-" and "=". A
  // result of 0 tells the caller that the character is not one of these.
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  return 0;
}

KeyEvent FromWord(std::uint16_t word) {
  return KeyEvent{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)};
}

}  // namespace

KeyEvent PcKeyEvent(PcKey key, KeyModifiers mods) {
  for (const KeyWords& entry : kKeyWords) {
    if (entry.key != key) continue;
    std::uint16_t word = kSame;
    // A kSame under the first modifier found goes straight to the plain word and does not try the
    // next modifier: Alt+Ctrl+kKpHome gives 0x4700, not the Ctrl word 0x7700.
    if (mods.alt)
      word = entry.alt;
    else if (mods.ctrl)
      word = entry.ctrl;
    else if (mods.shift)
      word = entry.shift;
    return FromWord(word == kSame ? entry.plain : word);
  }
  return KeyEvent{};  // every key has its row
}

std::optional<KeyEvent> PcCharacterKeyEvent(char32_t c, KeyModifiers mods) {
  // Handled before the modifiers, which therefore have no effect on these characters. It also
  // keeps the index into the 128-entry scan array within range.
  if (c >= 0x80) {
    const auto code = UnicodeToCp437(c);
    if (!code) return std::nullopt;
    return KeyEvent{0, *code};
  }
  // Enter, Tab, Esc and Backspace have rows in the key table and get their words through
  // PcKeyEvent.
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  const char ascii = static_cast<char>(c);
  const std::uint8_t scan = kAsciiScan[static_cast<std::size_t>(ascii)];
  const bool letter = (ascii >= 'a' && ascii <= 'z') || (ascii >= 'A' && ascii <= 'Z');
  // Setting bit 0x20 makes a letter lower case, so Ctrl treats "A" and "a" alike; other characters
  // must stay as they are.
  const char lower = letter ? static_cast<char>(ascii | 0x20) : ascii;
  // The space bar reads the same with Ctrl and Alt.
  if (ascii == ' ') return KeyEvent{0x39, ' '};
  // Alt events carry character code 0, and the scan code alone tells the keys apart: Alt+A is scan
  // 0x1E, code 0.
  if (mods.alt) {
    if (const std::uint8_t digit_row = AltDigitRowScan(ascii)) return KeyEvent{digit_row, 0};
    if (scan != 0) return KeyEvent{scan, 0};
  }
  if (mods.ctrl) {
    if (letter) {
      // Has to come before the general letter rule, which would turn it into plain control code 3.
      if (lower == 'c') return kBreakKey;
      // Letters map to control codes 1 to 26: Ctrl+A gives 1 with scan code 0x1E.
      return KeyEvent{scan, static_cast<std::uint8_t>(lower - 'a' + 1)};
    }
    for (const CtrlPunctuation& entry : kCtrlPunctuation) {
      if (entry.ch == ascii) return FromWord(entry.word);
    }
    return std::nullopt;  // the PC has no key word for Ctrl with this key
  }
  char shown = ascii;
  // Shift only raises a letter. Other characters must arrive already shifted, and a capital that
  // comes without the Shift flag stays a capital.
  if (letter && mods.shift) shown = static_cast<char>(lower & ~0x20);
  return KeyEvent{scan, static_cast<std::uint8_t>(shown)};
}

}  // namespace korvane
