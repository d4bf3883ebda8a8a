// Every escape sequence the program sends to the terminal, named once. The
// renderer and the terminal device both write from this table; numbers that
// vary (colours, positions) are added by the code that writes them.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace korvane::escape {

// Control sequence introducer: the prefix of SGR, cursor moves and modes.
inline constexpr std::string_view kCsi = "\x1b[";

// Appends a number as a parameter is written: in decimal.
inline void AppendNumber(std::string& out, int value) {
  char text[12];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.append(text, end);
}

// Frames.
inline constexpr std::string_view kSyncBegin = "\x1b[?2026h";  // hold the display until kSyncEnd
inline constexpr std::string_view kSyncEnd = "\x1b[?2026l";
inline constexpr std::string_view kSgrReset = "\x1b[0m";
inline constexpr std::string_view kHome = "\x1b[H";
inline constexpr std::string_view kReverseIndex = "\x1bM";  // up one row
inline constexpr std::string_view kClearScreen = "\x1b[2J";

// Cursor.
inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kUnderlineCursor = "\x1b[3 q";  // blinking underline, as the PC's
// The cursor style (DECSCUSR) is kCsi, the style's number, then kCursorStyleEnd.
inline constexpr std::string_view kCursorStyleEnd = " q";
// What the terminal's cursor style is (DECRQSS for DECSCUSR): answered
// ESC P 1 $ r Ps SP q ESC \\ by xterm, VTE, kitty, foot, mlterm and libvterm.
inline constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";
// tmux's own default style (its "cursor-style default", which it passes on
// as the outer terminal's reset); xterm and others take 0 for a blinking
// block instead, so only tmux is sent it.
inline constexpr int kTmuxDefaultCursorStyle = 0;

// Keyboard modes: cursor keys and keypad in application mode, so the keypad
// tells its keys from the main ones.
inline constexpr std::string_view kApplicationKeys = "\x1b[?1h\x1b=";
inline constexpr std::string_view kNormalKeys = "\x1b[?1l\x1b>";
// The kitty keyboard protocol's query, and its "disambiguate escape codes"
// level: Esc, Alt and Ctrl combinations and the keypad arrive as CSI u.
inline constexpr std::string_view kKittyKeyboardQuery = "\x1b[?u";
inline constexpr std::string_view kKittyKeyboardPush = "\x1b[>1u";
inline constexpr std::string_view kKittyKeyboardPop = "\x1b[<u";

// Primary device attributes: every terminal answers it.
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
// Device status report: answered CSI 0 n once the terminal has read every
// byte before it (xterm, VTE, kitty, the Linux console, tmux, GNU screen and
// libvterm do), so what was written since the last answer is in flight.
inline constexpr std::string_view kStatusQuery = "\x1b[5n";
// Whether the terminal repeats a character (REP, CSI n b): at the top left,
// a block and two repeats of it, then where the cursor stands, asked with a
// '?' (DECXCPR) so that no key's sequence looks like the answer. Column 4
// means the block was repeated. The screen is cleared right after.
inline constexpr std::string_view kRepeatProbe = "\x1b[H\u2588\x1b[2b\x1b[?6n";
inline constexpr int kRepeatProbeColumn = 4;

// The Linux console's own 16-entry palette: kLinuxPaletteSet, then the slot
// as one hex digit and the colour as six; kLinuxPaletteReset restores the
// console's default palette.
inline constexpr std::string_view kLinuxPaletteSet = "\x1b]P";
inline constexpr std::string_view kLinuxPaletteReset = "\x1b]R";

}  // namespace korvane::escape
