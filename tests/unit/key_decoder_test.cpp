// The key decoder on the bytes real terminals send: libvterm's keyboard
// encoder in each of its modes, and the forms of xterm, the Linux console,
// rxvt and kitty that it does not produce.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <string>
#include <vector>

#include "terminal/escapes.h"

namespace korvane {
namespace {

// Makes terminal bytes readable in failure messages: Esc becomes \e, other control and non-ASCII
// bytes become hex, the rest stays as it is. "\x1b[A" prints as \e[A.
std::string Printable(std::string_view bytes) {
  std::string out;
  // The bytes are read as unsigned char because a signed char would make 0x80 and above negative,
  // and they would print as sign-extended numbers.
  for (unsigned char c : bytes) {
    char text[8];
    if (c == 0x1B)
      out += "\\e";
    else if (c < 0x20 || c >= 0x7F)
      std::snprintf(text, sizeof text, "\\x%02X", c), out += text;
    else
      out += static_cast<char>(c);
  }
  return out;
}

// Turns events into text such as "1E/61 30/62", scan code then character in hex, with "break " in
// front of a break key. The tests compare these strings, so a mismatch shows both key lists in
// full; an empty list reads "(none)".
std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string out;
  for (const KeyEvent& key : keys) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%02X/%02X", key.is_break ? "break " : "", key.scan, key.ch);
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out.empty() ? "(none)" : out;
}

// Every key the bytes decode to, the held tail resolved by the timeout.
std::vector<KeyEvent> Decode(std::string_view bytes, KeyDecoderOptions options = {}) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes, 1000);
  // Without this step a tail that could still grow would stay held. "\x1b[" alone becomes Alt+[
  // only once the timeout has passed.
  decoder.Advance(1000 + kLoneEscTimeoutMs);
  std::vector<KeyEvent> keys;
  while (auto key = decoder.NextKey()) keys.push_back(*key);
  return keys;
}

// What libvterm sends for a key, in the modes the device switches on.
class VtermKeyboard {
 public:
  // Builds a terminal of 25 rows by 80 columns whose keyboard output is appended to bytes_.
  // libvterm keeps the address of bytes_, so the object must stay where it was built for as long
  // as the terminal lives.
  explicit VtermKeyboard(bool application_modes) : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_,
        [](const char* s, size_t len, void* user) {
          static_cast<std::string*>(user)->append(s, len);
        },
        &bytes_);
    vterm_obtain_state(vt_);
    // The hard reset gives the state its defaults and has to come before the modes are switched
    // on, since it would clear them again.
    vterm_state_reset(vterm_obtain_state(vt_), 1);
    if (application_modes) {
      // The string goes in as if a program had printed it, the same way a real terminal is told to
      // change its cursor keys and keypad.
      vterm_input_write(vt_, escape::kApplicationKeys.data(), escape::kApplicationKeys.size());
    }
  }
  ~VtermKeyboard() { vterm_free(vt_); }
  std::string Key(VTermKey key, VTermModifier mod) {
    // The callback appends, so the buffer is emptied first and the result holds the bytes of this
    // key alone.
    bytes_.clear();
    vterm_keyboard_key(vt_, key, mod);
    return bytes_;
  }
  std::string Char(uint32_t c, VTermModifier mod) {
    bytes_.clear();
    vterm_keyboard_unichar(vt_, c, mod);
    return bytes_;
  }

 private:
  VTerm* vt_;
  std::string bytes_;
};

// libvterm numbers its function keys in a row from VTERM_KEY_FUNCTION_0, so F(5) is that value
// plus 5.
constexpr VTermKey F(int n) {
  return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n);
}
constexpr auto kNone = VTERM_MOD_NONE;
constexpr auto kShift = VTERM_MOD_SHIFT;
constexpr auto kAlt = VTERM_MOD_ALT;
constexpr auto kCtrl = VTERM_MOD_CTRL;

// One key press on libvterm's side and the event it must decode to. Either key or ch is in use:
// for a named key ch is 0 and is not sent.
struct VtermKeyCase {
  VTermKey key;  // VTERM_KEY_NONE: `ch` is a character
  uint32_t ch;
  VTermModifier mod;
  bool application_modes;
  KeyEvent expected;
};

// The keys go through a real encoder instead of hand-written bytes, so the table states just the
// press and the result. Some keys appear with application modes off and on, because the bytes
// differ while the event must not. Keypad 8 is an exception: plain digit with scan 0x09 in numeric
// mode, scan 0x48 in application mode.
TEST(KeyDecoder, KeysAsLibvtermSendsThem) {
  const std::vector<VtermKeyCase> cases = {
      // Character keys: scan code of the US layout, the character.
      {VTERM_KEY_NONE, 'H', kNone, false, {0x23, 'H'}},
      {VTERM_KEY_NONE, 'h', kNone, false, {0x23, 'h'}},
      {VTERM_KEY_NONE, 'a', kNone, true, {0x1E, 'a'}},
      {VTERM_KEY_NONE, '1', kNone, false, {0x02, '1'}},
      {VTERM_KEY_NONE, '!', kNone, false, {0x02, '!'}},
      {VTERM_KEY_NONE, ' ', kNone, false, {0x39, ' '}},
      {VTERM_KEY_NONE, '/', kNone, false, {0x35, '/'}},
      {VTERM_KEY_NONE, U'é', kNone, false, {0x00, 0x82}},
      {VTERM_KEY_NONE, U'ü', kNone, false, {0x00, 0x81}},
      {VTERM_KEY_NONE, U'·', kNone, false, {0x00, 0xFA}},
      // Ctrl and Alt with characters.
      {VTERM_KEY_NONE, 'j', kCtrl, false, {0x24, 0x0A}},
      {VTERM_KEY_NONE, 'a', kCtrl, false, {0x1E, 0x01}},
      {VTERM_KEY_NONE, 'z', kCtrl, false, {0x2C, 0x1A}},
      {VTERM_KEY_NONE, 'c', kCtrl, false, kBreakKey},
      {VTERM_KEY_NONE, 'x', kAlt, false, {0x2D, 0x00}},
      {VTERM_KEY_NONE, 'A', kAlt, false, {0x1E, 0x00}},
      {VTERM_KEY_NONE, '1', kAlt, false, {0x78, 0x00}},
      {VTERM_KEY_NONE, '0', kAlt, false, {0x81, 0x00}},
      // Named keys.
      {VTERM_KEY_ENTER, 0, kNone, false, {0x1C, 0x0D}},
      {VTERM_KEY_ENTER, 0, kShift, false, {0x1C, 0x0D}},
      {VTERM_KEY_ENTER, 0, kCtrl, false, {0x1C, 0x0A}},
      {VTERM_KEY_ENTER, 0, kAlt, false, {0x1C, 0x00}},
      {VTERM_KEY_ESCAPE, 0, kNone, false, {0x01, 0x1B}},
      {VTERM_KEY_BACKSPACE, 0, kNone, false, {0x0E, 0x08}},
      {VTERM_KEY_TAB, 0, kNone, false, {0x0F, 0x09}},
      {VTERM_KEY_TAB, 0, kShift, false, {0x0F, 0x00}},
      // Grey cursor and editing keys, both cursor-key modes.
      {VTERM_KEY_UP, 0, kNone, false, {0x48, 0xE0}},
      {VTERM_KEY_UP, 0, kNone, true, {0x48, 0xE0}},
      {VTERM_KEY_DOWN, 0, kNone, false, {0x50, 0xE0}},
      {VTERM_KEY_DOWN, 0, kNone, true, {0x50, 0xE0}},
      {VTERM_KEY_LEFT, 0, kNone, true, {0x4B, 0xE0}},
      {VTERM_KEY_RIGHT, 0, kNone, false, {0x4D, 0xE0}},
      {VTERM_KEY_UP, 0, kShift, false, {0x48, 0xE0}},
      {VTERM_KEY_UP, 0, kCtrl, true, {0x8D, 0xE0}},
      {VTERM_KEY_LEFT, 0, kCtrl, false, {0x73, 0xE0}},
      {VTERM_KEY_DOWN, 0, kAlt, false, {0xA0, 0x00}},
      {VTERM_KEY_HOME, 0, kNone, false, {0x47, 0xE0}},
      {VTERM_KEY_HOME, 0, kNone, true, {0x47, 0xE0}},
      {VTERM_KEY_END, 0, kNone, false, {0x4F, 0xE0}},
      {VTERM_KEY_INS, 0, kNone, false, {0x52, 0xE0}},
      {VTERM_KEY_DEL, 0, kNone, false, {0x53, 0xE0}},
      {VTERM_KEY_DEL, 0, kCtrl, false, {0x93, 0xE0}},
      {VTERM_KEY_PAGEUP, 0, kNone, false, {0x49, 0xE0}},
      {VTERM_KEY_PAGEDOWN, 0, kNone, false, {0x51, 0xE0}},
      {VTERM_KEY_PAGEDOWN, 0, kCtrl, false, {0x76, 0xE0}},
      // Function keys, plain and modified.
      {F(1), 0, kNone, false, {0x3B, 0x00}},
      {F(4), 0, kNone, true, {0x3E, 0x00}},
      {F(5), 0, kNone, false, {0x3F, 0x00}},
      {F(10), 0, kNone, false, {0x44, 0x00}},
      {F(11), 0, kNone, false, {0x85, 0x00}},
      {F(12), 0, kNone, false, {0x86, 0x00}},
      {F(1), 0, kShift, false, {0x54, 0x00}},
      {F(3), 0, kCtrl, false, {0x60, 0x00}},
      {F(12), 0, kAlt, false, {0x8C, 0x00}},
      // The keypad: digits in numeric mode, scan codes in application mode
      // (NumLock on); its Enter is scan 0xE0.
      {VTERM_KEY_KP_8, 0, kNone, true, {0x48, '8'}},
      {VTERM_KEY_KP_2, 0, kNone, true, {0x50, '2'}},
      {VTERM_KEY_KP_0, 0, kNone, true, {0x52, '0'}},
      {VTERM_KEY_KP_PERIOD, 0, kNone, true, {0x53, '.'}},
      {VTERM_KEY_KP_PLUS, 0, kNone, true, {0x4E, '+'}},
      {VTERM_KEY_KP_MINUS, 0, kNone, true, {0x4A, '-'}},
      {VTERM_KEY_KP_MULT, 0, kNone, true, {0x37, '*'}},
      {VTERM_KEY_KP_DIVIDE, 0, kNone, true, {0xE0, '/'}},
      {VTERM_KEY_KP_ENTER, 0, kNone, true, {0xE0, 0x0D}},
      {VTERM_KEY_KP_8, 0, kNone, false, {0x09, '8'}},
  };
  for (const VtermKeyCase& c : cases) {
    // Each case gets its own terminal, so the application modes of one case can't leak into the
    // next.
    VtermKeyboard keyboard(c.application_modes);
    const std::string bytes =
        c.key == VTERM_KEY_NONE ? keyboard.Char(c.ch, c.mod) : keyboard.Key(c.key, c.mod);
    const auto keys = Decode(bytes);
    // The expected side is a list of one, so a case also fails if its bytes yield no key or an
    // extra one.
    EXPECT_EQ(Describe(keys), Describe({c.expected}))
        << "bytes " << Printable(bytes) << " (key " << c.key << ", char " << c.ch << ", mod "
        << c.mod << (c.application_modes ? ", application modes)" : ")");
  }
}

// Raw bytes with the keys they must give; an empty list means the bytes are swallowed. The bytes
// are a std::string so that they can hold a zero byte, and cases that leave out the options get
// the defaults.
struct ByteCase {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> expected;
  KeyDecoderOptions options = {};
};

TEST(KeyDecoder, SequencesOfOtherTerminals) {
  // The option settles bytes that mean different keys on different terminals: ESC O R is keypad *
  // with it and F3 without it, and ESC O P is NumLock, which gives no key, instead of F1.
  const KeyDecoderOptions linux_console{.linux_console = true};
  // The modifier number in these sequences is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4 and,
  // for kitty, NumLock 128. So 5 is Ctrl, 3 is Alt, and 129 is NumLock alone, which must not
  // change the key.
  const std::vector<ByteCase> cases = {
      {"xterm Ctrl+Up", "\x1b[1;5A", {{0x8D, 0xE0}}},
      {"xterm Alt+Up", "\x1b[1;3A", {{0x98, 0x00}}},
      {"xterm Shift+F5", "\x1b[15;2~", {{0x58, 0x00}}},
      {"xterm keypad 5, NumLock off", "\x1b[E", {{0x4C, 0x00}}},
      {"xterm modifyOtherKeys Ctrl+J", "\x1b[27;5;106~", {{0x24, 0x0A}}},
      {"old xterm SS3 with modifier", "\x1bO2P", {{0x54, 0x00}}},
      {"Linux console F1", "\x1b[[A", {{0x3B, 0x00}}, linux_console},
      {"Linux console F5", "\x1b[[E", {{0x3F, 0x00}}, linux_console},
      {"Linux console Home", "\x1b[1~", {{0x47, 0xE0}}, linux_console},
      {"Linux console End", "\x1b[4~", {{0x4F, 0xE0}}, linux_console},
      {"Linux console keypad *", "\x1bOR", {{0x37, '*'}}, linux_console},
      {"Linux console keypad +", "\x1bOl", {{0x4E, '+'}}, linux_console},
      {"Linux console NumLock", "\x1bOP", {}, linux_console},
      {"xterm F3 is not keypad *", "\x1bOR", {{0x3D, 0x00}}},
      {"rxvt Home", "\x1b[7~", {{0x47, 0xE0}}},
      {"rxvt Shift+Insert", "\x1b[2$", {{0x52, 0xE0}}},
      {"rxvt Ctrl+Delete", "\x1b[3^", {{0x93, 0xE0}}},
      {"rxvt Ctrl+Up", "\x1bOa", {{0x8D, 0xE0}}},
      {"rxvt Alt+Up", "\x1b\x1b[A", {{0x98, 0x00}}},
      {"kitty Esc", "\x1b[27u", {{0x01, 0x1B}}},
      {"kitty Alt+Esc", "\x1b[27;3u", {{0x01, 0x00}}},
      {"kitty keypad 8", "\x1b[57407u", {{0x48, '8'}}},
      {"kitty keypad 8 with NumLock reported", "\x1b[57407;129u", {{0x48, '8'}}},
      {"kitty keypad Up", "\x1b[57419u", {{0x48, 0x00}}},
      {"kitty keypad Enter", "\x1b[57414u", {{0xE0, 0x0D}}},
      {"kitty Ctrl+C", "\x1b[99;5u", {kBreakKey}},
      {"kitty Ctrl+J", "\x1b[106;5u", {{0x24, 0x0A}}},
      {"kitty Alt+a", "\x1b[97;3u", {{0x1E, 0x00}}},
      {"kitty Shift+Enter", "\x1b[13;2u", {{0x1C, 0x0D}}},
      {"kitty F3", "\x1b[13~", {{0x3D, 0x00}}},
      {"kitty key release ignored", "\x1b[97;1:3u", {}},
      {"kitty Caps Lock key ignored", "\x1b[57358u", {}},
      {"Ctrl+C byte is Ctrl+Break", "\x03", {kBreakKey}},
      {"Backspace as ^H", "\x08", {{0x0E, 0x08}}},
      {"Ctrl+@", std::string("\0", 1), {{0x03, 0x00}}},
      {"Ctrl+]", "\x1d", {{0x1B, 0x1D}}},
      {"Alt+Backspace", "\x1b\x7f", {{0x0E, 0x00}}},
      {"Alt+Enter", "\x1b\r", {{0x1C, 0x00}}},
      {"Esc typed twice", "\x1b\x1b", {{0x01, 0x1B}, {0x01, 0x1B}}},
      {"Alt+[ alone", "\x1b[", {{0x1A, 0x00}}},
      {"Alt+O alone", "\x1bO", {{0x18, 0x00}}},
      {"a character CP437 lacks is dropped", "x\xe2\x82\xacy", {{0x2D, 'x'}, {0x15, 'y'}}},
      {"malformed UTF-8 is dropped",
       "\xc3(\xff"
       "a",
       {{0x0A, '('}, {0x1E, 'a'}}},
      {"focus and unknown sequences are no keys", "\x1b[I\x1b[O\x1b[99z", {}},
      {"secondary attributes are no keys", "\x1b[>41;354;0c", {}},
      {"several keys in one read",
       "ab\x1b[A\r",
       {{0x1E, 'a'}, {0x30, 'b'}, {0x48, 0xE0}, {0x1C, 0x0D}}},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(Describe(Decode(c.bytes, c.options)), Describe(c.expected))
        << c.name << ": " << Printable(c.bytes);
  }
}

// Answers and typed letters arrive mixed in one read and leave through two queues, NextReply and
// NextKey, each in order of arrival. A reply taken for a key would appear between the letters.
TEST(KeyDecoder, RepliesToOurQueriesNeverBecomeKeys) {
  KeyDecoder decoder;
  decoder.Feed(
      "a\x1b[?1;2c"
      "b\x1b[?1u"
      "c\x1b[?1;4R\x1b[?1;2;1R",
      0);
  std::vector<KeyEvent> keys;
  while (auto key = decoder.NextKey()) keys.push_back(*key);
  EXPECT_EQ(Describe(keys), "1E/61 30/62 2E/63");
  EXPECT_EQ(decoder.NextReply(), (TerminalReply{TerminalReplyKind::kDeviceAttributes, 1}));
  EXPECT_EQ(decoder.NextReply(), (TerminalReply{TerminalReplyKind::kKittyKeyboardFlags, 1}));
  // Where the cursor stands, with and without the page: not F3.
  EXPECT_EQ(decoder.NextReply(), (TerminalReply{TerminalReplyKind::kCursorPosition, 4}));
  // The last answer carries row 1, column 2 and page 1. The reply's value is the column, so it is
  // 2 and not the trailing page number.
  EXPECT_EQ(decoder.NextReply(), (TerminalReply{TerminalReplyKind::kCursorPosition, 2}));
  EXPECT_EQ(decoder.NextReply(), std::nullopt);
}

// The style is the number before " q", or -1 if the answer has none. The digit after ESC P doesn't
// decide it: both "1$r4 q" and "0$r1 q" give their number.
TEST(KeyDecoder, TheCursorStyleAnswerIsAReplyAndNoKey) {
  struct Case {
    std::string bytes;
    int style;
  };
  const Case cases[] = {
      {"\x1bP1$r2 q\x1b\\", 2},                            // xterm: steady block
      {"\x1bP1$r4 q\x1b\\", 4}, {"\x1bP0$r1 q\x1b\\", 1},  // older xterms swap 0 and 1
      {"\x1bP0$r\x1b\\", -1},                              // a request the terminal does not know
      {"\x1bP1$r q\x1b\\", -1},                            // a style without its number
  };
  for (const Case& c : cases) {
    // Split anywhere, the answer is one reply; the key after it is a key.
    for (std::size_t split = 1; split <= c.bytes.size(); ++split) {
      KeyDecoder decoder;
      decoder.Feed(c.bytes.substr(0, split), 0);
      // The second part comes 1 ms later, so an answer cut right after its ESC is still joined to
      // it and does not turn into the Esc key. In the last split the answer is already complete
      // and only the x follows.
      decoder.Feed(c.bytes.substr(split) + "x", 1);
      EXPECT_EQ(decoder.NextReply(), (TerminalReply{TerminalReplyKind::kCursorStyle, c.style}))
          << Printable(c.bytes) << " split at " << split;
      EXPECT_EQ(decoder.NextReply(), std::nullopt);
      std::vector<KeyEvent> keys;
      while (auto key = decoder.NextKey()) keys.push_back(*key);
      EXPECT_EQ(Describe(keys), "2D/78") << Printable(c.bytes) << " split at " << split;
    }
  }
  // Other status answers and strings are skipped whole, as before.
  KeyDecoder decoder;
  // Neither of these strings is a cursor style answer, so they must leave no reply and y must be
  // the first key.
  decoder.Feed("\x1bP1$r0m\x1b\\\x1bP1+r544e\x1b\\y", 0);
  EXPECT_EQ(decoder.NextReply(), std::nullopt);
  EXPECT_EQ(Describe({*decoder.NextKey()}), "15/79");
}

// ESC [ 1;4R is both a cursor position at column 4 and F3 with modifier 4, which is 1 + Shift +
// Alt. The bytes can't tell them apart, so the caller says that an answer is owed, and the first
// match uses that up.
TEST(KeyDecoder, AnOwedCursorPositionWithoutTheQuestionMarkIsAReplyOnce) {
  KeyDecoder decoder;
  decoder.OweCursorPosition(true);
  decoder.Feed("\x1b[1;4R\x1b[1;4R", 0);
  EXPECT_EQ(decoder.NextReply(), (TerminalReply{TerminalReplyKind::kCursorPosition, 4}));
  EXPECT_EQ(decoder.NextReply(), std::nullopt);
  // Once answered, the same bytes are F3 with Shift and Alt again.
  std::vector<KeyEvent> keys;
  while (auto key = decoder.NextKey()) keys.push_back(*key);
  // Exactly one of the two sequences may become a key; the check also guards keys[0] below.
  ASSERT_EQ(keys.size(), 1u);
  // A decoder that is owed nothing supplies the reference key, so the test needs no F3 event
  // spelled out.
  KeyDecoder fresh;
  fresh.Feed("\x1b[1;4R", 0);
  EXPECT_EQ(fresh.NextKey(), keys[0]);
}

// The answers to the status requests that pace the output arrive among keys
// typed ahead: each is one reply, split anywhere, and the keys around it
// keep their order, an Esc right before it included.
TEST(KeyDecoder, StatusAnswersAmongTypedKeysAreRepliesAndLoseNoKey) {
  struct Case {
    const char* what;
    std::string bytes;
    // The expected keys are written in the form Describe gives, to be compared as text.
    const char* keys;
    int answers;
  };
  // The cases with ESC before the answer are the hard ones: two ESCs before an arrow mean Alt with
  // the arrow, but before a status answer the first one is a typed Esc. It must come out as 01/1B
  // and the answer must still count.
  const Case cases[] = {
      {"between letters", "a\x1b[0nb", "1E/61 30/62", 1},
      {"two in a row, then Enter", "\x1b[0n\x1b[0n\r", "1C/0D", 2},
      {"the terminal's bad status", "\x1b[3nq", "10/71", 1},
      {"right after Esc", "\x1b\x1b[0nk", "01/1B 25/6B", 1},
      {"right after Esc, with an arrow after", "\x1b\x1b[0n\x1bOA", "01/1B 48/E0", 1},
      {"after an arrow", "\x1bOA\x1b[0n", "48/E0", 1},
  };
  for (const Case& c : cases) {
    // The split runs up to the full length, where the second read is empty, so arrival in one
    // piece is covered as well.
    for (std::size_t split = 1; split <= c.bytes.size(); ++split) {
      KeyDecoder decoder(KeyDecoderOptions{});
      decoder.Feed(c.bytes.substr(0, split), 0);
      decoder.Feed(c.bytes.substr(split), 1);
      decoder.Advance(1 + kLoneEscTimeoutMs);
      std::vector<KeyEvent> keys;
      while (auto key = decoder.NextKey()) keys.push_back(*key);
      EXPECT_EQ(Describe(keys), c.keys) << c.what << ", split at " << split;
      int answers = 0;
      // The answers are counted as well as checked for their kind, so one that is lost, doubled or
      // reported twice because of a split fails.
      while (auto reply = decoder.NextReply()) {
        EXPECT_EQ(reply->kind, TerminalReplyKind::kStatus) << c.what;
        ++answers;
      }
      EXPECT_EQ(answers, c.answers) << c.what << ", split at " << split;
    }
  }
}

// Each sequence is cut at every inner position, and the result must match the one from a single
// read. The list mixes keys, a UTF-8 character, replies, strings, mouse reports and a paste start;
// those that type nothing compare as "(none)" on both sides.
TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeWhole) {
  const std::vector<std::string> sequences = {
      "\x1b[1;5A",   "\x1bOx",       "\x1b[15~",         "\xc3\xa9",
      "\x1b[57407u", "\x1b[?62;22c", "\x1b]2;title\x07", "\x1bP+q544e\x1b\\",
      "\x1b[M !!",   "\x1b[<0;1;2M", "\x1b[200~"};
  for (const std::string& bytes : sequences) {
    const auto whole = Decode(bytes);
    for (std::size_t split = 1; split < bytes.size(); ++split) {
      KeyDecoder decoder;
      decoder.Feed(bytes.substr(0, split), 0);
      // A part must not produce a key early, even where it would be one alone: "\x1b[" is Alt+[
      // only if nothing follows in time.
      EXPECT_FALSE(decoder.HasKey()) << Printable(bytes) << " split at " << split;
      // The rest arrives in the last millisecond before a held ESC would be given up, the latest
      // moment at which the parts still belong together.
      decoder.Feed(bytes.substr(split), kLoneEscTimeoutMs - 1);
      // Time then runs far past the timeout, so anything wrongly left over from the sequence would
      // surface as an extra key.
      decoder.Advance(10 * kLoneEscTimeoutMs);
      std::vector<KeyEvent> keys;
      while (auto key = decoder.NextKey()) keys.push_back(*key);
      EXPECT_EQ(Describe(keys), Describe(whole)) << Printable(bytes) << " split at " << split;
    }
  }
}

// A lone ESC may be the Esc key or the start of something longer, so it is held until its
// deadline. The deadline is inclusive: one millisecond before it there is no key, and exactly at
// it there is.
TEST(KeyDecoder, LoneEscIsEscOnlyAfterTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  EXPECT_EQ(decoder.Deadline(), 100 + kLoneEscTimeoutMs);
  decoder.Advance(100 + kLoneEscTimeoutMs - 1);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Advance(100 + kLoneEscTimeoutMs);
  EXPECT_EQ(decoder.NextKey(), (KeyEvent{0x01, 0x1B}));
  // With nothing held there is no deadline, so a caller that waits for it has no timer to set.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);

  // A key right after ESC, within the timeout, is Alt with that key; after
  // it, Esc and then the key.
  KeyDecoder quick;
  quick.Feed("\x1b", 0);
  quick.Feed("x", kLoneEscTimeoutMs - 1);
  EXPECT_EQ(quick.NextKey(), (KeyEvent{0x2D, 0x00}));
  KeyDecoder slow;
  slow.Feed("\x1b", 0);
  // Feed checks the time before it looks at the new bytes. At exactly the timeout the held ESC has
  // already become Esc, so x is a plain key although Advance was never called.
  slow.Feed("x", kLoneEscTimeoutMs);
  EXPECT_EQ(slow.NextKey(), (KeyEvent{0x01, 0x1B}));
  EXPECT_EQ(slow.NextKey(), (KeyEvent{0x2D, 'x'}));
}

// Anything opened by an introducer must be swallowed up to its proper end, and typing must resume
// right after it. The x, b or q that follows most sequences shows where decoding picks up again.
TEST(KeyDecoder, WhatItDoesNotKnowIsConsumedWhole) {
  // The parameters are three times as long as the decoder may hold, so the sequence has to be
  // followed to its final byte without being stored in full.
  const std::string long_csi = "\x1b[" + std::string(3 * KeyDecoder::kMaxSequenceBytes, '1') + "~";
  // A string that breaks off ends at the first control byte, which counts as input again: Ctrl+C,
  // Enter or the ESC of a new sequence. In a paste it is the other way round: an ESC that doesn't
  // start the end marker is dropped and the characters after it are typed, so ESC ] b gives ] and
  // b.
  const std::vector<ByteCase> cases = {
      {"OSC ended by BEL",
       "a\x1b]l window title\x07"
       "b",
       {{0x1E, 'a'}, {0x30, 'b'}}},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\x", {{0x2D, 'x'}}},
      {"OSC holding UTF-8", "\x1b]2;caf\xc3\xa9\x07x", {{0x2D, 'x'}}},
      {"DCS", "\x1bP1$r0m\x1b\\x", {{0x2D, 'x'}}},
      {"APC", "\x1b_Gi=1;OK\x1b\\x", {{0x2D, 'x'}}},
      {"PM", "\x1b^private message\x1b\\x", {{0x2D, 'x'}}},
      {"SOS", "\x1bXstart of string\x1b\\x", {{0x2D, 'x'}}},
      {"a control byte ends a broken string and is its key", "\x1b]2;ti\x03", {kBreakKey}},
      {"Enter after a broken string", "\x1b]2;ab\rx", {{0x1C, 0x0D}, {0x2D, 'x'}}},
      {"a sequence after a broken string", "\x1b]2;ab\x1b[Ax", {{0x48, 0xE0}, {0x2D, 'x'}}},
      {"CSI of any length", long_csi + "q", {{0x10, 'q'}}},
      {"long CSI broken off by text",
       long_csi.substr(0, long_csi.size() - 1) + "\x01q",
       {{0x1E, 0x01}, {0x10, 'q'}}},
      {"X10 mouse report", "\x1b[M !!x", {{0x2D, 'x'}}},
      {"X10 mouse report far out", "\x1b[M\xff\xfe\xfdx", {{0x2D, 'x'}}},
      {"SGR mouse press and release", "\x1b[<0;10;5Mx\x1b[<0;10;5m", {{0x2D, 'x'}}},
      {"urxvt mouse report", "\x1b[32;10;5Mx", {{0x2D, 'x'}}},
      {"a paste is typed text",
       "\x1b[200~hi\r\x1b[201~x",
       {{0x23, 'h'}, {0x17, 'i'}, {0x1C, 0x0D}, {0x2D, 'x'}}},
      {"ESC in a paste opens nothing",
       "\x1b[200~a\x1b]b\x1b[201~c",
       {{0x1E, 'a'}, {0x1B, ']'}, {0x30, 'b'}, {0x2E, 'c'}}},
      {"ESC in a paste is no Esc or Alt",
       "\x1b[200~a\x1b"
       "b\x1b[201~",
       {{0x1E, 'a'}, {0x30, 'b'}}},
      {"Alt+] alone", "\x1b]", {{0x1B, 0x00}}},
      {"Alt+Shift+P alone", "\x1bP", {{0x19, 0x00}}},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(Describe(Decode(c.bytes, c.options)), Describe(c.expected))
        << c.name << ": " << Printable(c.bytes);
  }
}

// The 8-bit C1 introducers, raw and in UTF-8, are the 7-bit sequences they
// stand for: a known key is that key, anything else is swallowed whole and
// none of its bytes is ever typed.
TEST(KeyDecoder, C1ControlsAreTheirSevenBitSequences) {
  // Raw 0x9B stands for ESC [, 0x8F for ESC O, 0x9D for ESC ], 0x90 for ESC P and 0x9C for the
  // string end; in UTF-8 each has 0xC2 in front. Many literals are cut after the hex escape
  // because it would otherwise take in a following hex digit: "\x9bA" would be read as one number.
  const std::vector<ByteCase> cases = {
      {"CSI Up, raw",
       "\x9b"
       "Ax",
       {{0x48, 0xE0}, {0x2D, 'x'}}},
      {"CSI Up, UTF-8",
       "\xc2\x9b"
       "Ax",
       {{0x48, 0xE0}, {0x2D, 'x'}}},
      {"CSI Insert, raw",
       "\x9b"
       "2~",
       {{0x52, 0xE0}}},
      {"CSI Insert, UTF-8",
       "\xc2\x9b"
       "2~",
       {{0x52, 0xE0}}},
      {"SS3 F1, raw", "\x8fP", {{0x3B, 0x00}}},
      {"SS3 F1, UTF-8", "\xc2\x8fP", {{0x3B, 0x00}}},
      {"unknown CSI, raw",
       "\x9b"
       "99zx",
       {{0x2D, 'x'}}},
      {"unknown CSI, UTF-8",
       "\xc2\x9b"
       "99zx",
       {{0x2D, 'x'}}},
      {"OSC ended by ST, raw",
       "\x9d"
       "0;title\x9cx",
       {{0x2D, 'x'}}},
      {"OSC ended by ST, UTF-8",
       "\xc2\x9d"
       "0;title\xc2\x9cx",
       {{0x2D, 'x'}}},
      {"OSC ended by BEL, raw",
       "\x9d"
       "0;title\x07x",
       {{0x2D, 'x'}}},
      {"OSC with 7-bit ST",
       "\x9d"
       "0;title\x1b\\x",
       {{0x2D, 'x'}}},
      {"OSC holding U+201C, whose last byte is 0x9C",
       "\x9d"
       "0;\xe2\x80\x9cq\x9cx",
       {{0x2D, 'x'}}},
      {"DCS, raw",
       "\x90"
       "1$r0m\x9cx",
       {{0x2D, 'x'}}},
      {"DCS, UTF-8",
       "\xc2\x90"
       "1$r0m\xc2\x9cx",
       {{0x2D, 'x'}}},
      {"APC, PM and SOS", "\x9fG\x9c\xc2\x9eP\xc2\x9c\x98S\x9cx", {{0x2D, 'x'}}},
      {"a lone ST", "\x9c\xc2\x9cx", {{0x2D, 'x'}}},
      {"a C1 control that opens nothing", "\x85\xc2\x84x", {{0x2D, 'x'}}},
      {"a CSI broken off at once", "\x9b\rx", {{0x1C, 0x0D}, {0x2D, 'x'}}},
      {"a CSI with nothing after it", "\xc2\x9b", {}},
      {"X10 mouse report, raw CSI", "\x9bM !!x", {{0x2D, 'x'}}},
      {"device attributes answer, raw CSI", "\x9b?1;2cx", {{0x2D, 'x'}}},
      {"a paste ended by the C1 CSI",
       "\x1b[200~a\x9b"
       "201~b",
       {{0x1E, 'a'}, {0x30, 'b'}}},
      {"C1 in a paste opens nothing",
       "\x1b[200~a\xc2\x9d"
       "b\x9b"
       "A\x1b[201~",
       {{0x1E, 'a'}, {0x30, 'b'}, {0x1E, 'A'}}},
  };
  for (const ByteCase& c : cases) {
    // The bytes of U+201C end in 0x9C, so a decoder that looked for that byte alone would end the
    // string there and type the q. Text inside a string has to be followed character by character.
    EXPECT_EQ(Describe(Decode(c.bytes, c.options)), Describe(c.expected))
        << c.name << ": " << Printable(c.bytes);
  }
}

// After ESC [ M come three values, and they must be counted as characters, not bytes. Counting
// bytes in the first case would take the space, 0xC3 and 0xA0 as the whole report and type the
// "!".
TEST(KeyDecoder, MouseReportsInTheUtf8FormTypeNothing) {
  const std::vector<ByteCase> cases = {
      // Mode 1005: a value beyond 95 is a two-byte character (224 is U+00E0, "\xc3\xa0").
      {"column beyond 95", "\x1b[M \xc3\xa0!x", {{0x2D, 'x'}}},
      {"row beyond 95", "\x1b[M !\xc3\xa0x", {{0x2D, 'x'}}},
      {"all three beyond 95", "\x1b[M\xc2\x80\xc3\xa0\xdf\xbfx", {{0x2D, 'x'}}},
      {"with the C1 CSI", "\x9bM \xc3\xa0\xc3\xa1x", {{0x2D, 'x'}}},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(Describe(Decode(c.bytes, c.options)), Describe(c.expected))
        << c.name << ": " << Printable(c.bytes);
  }
  // A report split across reads is held until its last value has come.
  KeyDecoder decoder;
  // The read ends in the middle of the second value. The next one completes it with 0xA0, and only
  // the third brings the last value "!" and the typed x.
  decoder.Feed("\x1b[M \xc3", 0);
  decoder.Feed("\xa0", 1);
  decoder.Feed("!x", 2);
  const auto key = decoder.NextKey();
  // The check stops the test here if no key came, since the next line dereferences it.
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ch, 'x');
  EXPECT_FALSE(decoder.NextKey());
}

// Sends 256 chunks of 4096 bytes, 1 MiB, into a sequence that stays open. The memory held must
// stay within a fixed bound whatever the input's length, and the decoder must still recognise the
// end when it comes.
TEST(KeyDecoder, HoldsOneSequenceAtMostWhateverComes) {
  struct Flood {
    const char* name;
    std::string opening;
    char filler;
    std::string closing;
  };
  // The fillers are characters that would be keys if typed, so a flood that leaked out of its
  // sequence would show up in front of the x.
  const Flood floods[] = {
      {"unterminated OSC", "\x1b]2;", 't', "\x07"},
      {"endless CSI", "\x1b[", '1', "~"},
      {"endless DCS", "\x1bP", 'q', "\x1b\\"},
  };
  for (const Flood& flood : floods) {
    KeyDecoder decoder;
    TimeMs now = 0;
    decoder.Feed(flood.opening, now);
    const std::string chunk(4096, flood.filler);
    std::size_t most_held = 0;
    for (int i = 0; i < 256; ++i) {  // 1 MiB
      // The clock moves 1 ms per chunk, so the input never pauses for long and what is tested is
      // the size limit, not a timeout.
      decoder.Feed(chunk, ++now);
      most_held = std::max(most_held, decoder.HeldBytes());
    }
    // The x comes in the same read as the closing bytes. It must be the first and only key, which
    // shows that the flood was dropped and that its end was found.
    decoder.Feed(flood.closing + "x", ++now);
    EXPECT_LE(most_held, KeyDecoder::kMaxSequenceBytes + 2) << flood.name;
    EXPECT_EQ(decoder.NextKey(), (KeyEvent{0x2D, 'x'})) << flood.name;
    EXPECT_EQ(decoder.NextKey(), std::nullopt) << flood.name;
  }
}

// A string without an end would swallow all later typing, so it is abandoned after a pause. The
// decoder then returns from kString to kKeys, drops what the string held, and the next y is typed
// normally.
TEST(KeyDecoder, AStringThatNeverEndsIsGivenUpAfterTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b]2;no end", 0);
  decoder.Feed("x", 100);  // still the string's, as far as anyone can tell
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.State(), InputState::kString);
  // The wait counts from the latest byte, at 100, and not from the opening at 0, so a string that
  // arrives slowly is not cut off while it still grows.
  EXPECT_EQ(decoder.Deadline(), 100 + kOpenSequenceTimeoutMs);
  decoder.Advance(100 + kOpenSequenceTimeoutMs - 1);
  EXPECT_EQ(decoder.State(), InputState::kString);
  decoder.Advance(100 + kOpenSequenceTimeoutMs);
  EXPECT_EQ(decoder.State(), InputState::kKeys);
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("y", 100 + kOpenSequenceTimeoutMs);
  EXPECT_EQ(decoder.NextKey(), (KeyEvent{0x15, 'y'}));

  // So is a paste whose end marker never comes: ESC is the Esc key again.
  KeyDecoder paste;
  paste.Feed("\x1b[200~a", 0);
  EXPECT_EQ(paste.State(), InputState::kPaste);
  // The paste began at 0 and nothing followed, so this is its deadline. The a needs no wait, since
  // pasted characters are keys already.
  paste.Advance(kOpenSequenceTimeoutMs);
  paste.Feed("\x1b", kOpenSequenceTimeoutMs);
  // The new ESC has its own, separate timeout that starts when it is fed. It ends up as Esc,
  // whereas inside the paste it would have been dropped.
  paste.Advance(kOpenSequenceTimeoutMs + kLoneEscTimeoutMs);
  EXPECT_EQ(paste.NextKey(), (KeyEvent{0x1E, 'a'}));
  EXPECT_EQ(paste.NextKey(), (KeyEvent{0x01, 0x1B}));
}

}  // namespace
}  // namespace korvane
