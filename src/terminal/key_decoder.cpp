#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace korvane {

namespace {

constexpr char kEsc = 0x1B;

using Key = PcKey;
using Modifiers = KeyModifiers;

std::optional<KeyEvent> KeyFor(Key key, Modifiers mods) {
  return PcKeyEvent(key, mods);
}

std::optional<KeyEvent> KeyForText(char32_t c, Modifiers mods) {
  return PcCharacterKeyEvent(c, mods);
}

// xterm and kitty encode modifiers as 1 + bits: shift 1, alt 2, ctrl 4.
Modifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{.shift = (bits & 1) != 0, .alt = (bits & 2) != 0, .ctrl = (bits & 4) != 0};
}

// What terminals send. kCsi finals with a number are CSI number ~ (or the
// rxvt finals $ ^ @); the others take no number.
enum class Introducer : std::uint8_t { kCsi, kSs3 };
struct Sequence {
  Introducer introducer;
  char final_byte;
  int number;  // 0: none
  Key key;
};
constexpr Sequence kSequences[] = {
    // Cursor keys: CSI when normal, SS3 in cursor-key application mode.
    {Introducer::kCsi, 'A', 0, Key::kUp},
    {Introducer::kCsi, 'B', 0, Key::kDown},
    {Introducer::kCsi, 'C', 0, Key::kRight},
    {Introducer::kCsi, 'D', 0, Key::kLeft},
    {Introducer::kCsi, 'H', 0, Key::kHome},
    {Introducer::kCsi, 'F', 0, Key::kEnd},
    {Introducer::kCsi, 'E', 0, Key::kKpBegin},
    {Introducer::kCsi, 'G', 0, Key::kKpBegin},  // PuTTY's keypad 5
    {Introducer::kSs3, 'A', 0, Key::kUp},
    {Introducer::kSs3, 'B', 0, Key::kDown},
    {Introducer::kSs3, 'C', 0, Key::kRight},
    {Introducer::kSs3, 'D', 0, Key::kLeft},
    {Introducer::kSs3, 'H', 0, Key::kHome},
    {Introducer::kSs3, 'F', 0, Key::kEnd},
    {Introducer::kSs3, 'E', 0, Key::kKpBegin},
    // F1..F4: SS3 from xterm, CSI with a modifier from xterm and kitty.
    {Introducer::kSs3, 'P', 0, Key::kF1},
    {Introducer::kSs3, 'Q', 0, Key::kF2},
    {Introducer::kSs3, 'R', 0, Key::kF3},
    {Introducer::kSs3, 'S', 0, Key::kF4},
    {Introducer::kCsi, 'P', 0, Key::kF1},
    {Introducer::kCsi, 'Q', 0, Key::kF2},
    {Introducer::kCsi, 'R', 0, Key::kF3},
    {Introducer::kCsi, 'S', 0, Key::kF4},
    // The keypad in application mode.
    {Introducer::kSs3, 'p', 0, Key::kKp0},
    {Introducer::kSs3, 'q', 0, Key::kKp1},
    {Introducer::kSs3, 'r', 0, Key::kKp2},
    {Introducer::kSs3, 's', 0, Key::kKp3},
    {Introducer::kSs3, 't', 0, Key::kKp4},
    {Introducer::kSs3, 'u', 0, Key::kKp5},
    {Introducer::kSs3, 'v', 0, Key::kKp6},
    {Introducer::kSs3, 'w', 0, Key::kKp7},
    {Introducer::kSs3, 'x', 0, Key::kKp8},
    {Introducer::kSs3, 'y', 0, Key::kKp9},
    {Introducer::kSs3, 'n', 0, Key::kKpPoint},
    {Introducer::kSs3, 'M', 0, Key::kKpEnter},
    {Introducer::kSs3, 'o', 0, Key::kKpSlash},
    {Introducer::kSs3, 'j', 0, Key::kKpStar},
    {Introducer::kSs3, 'm', 0, Key::kKpMinus},
    {Introducer::kSs3, 'k', 0, Key::kKpPlus},
    {Introducer::kSs3, 'l', 0, Key::kKpPlus},  // the VT keypad's comma sits where + is
    // CSI number ~: the editing keys (1/4 and 7/8 are Home/End on the Linux
    // console and rxvt) and the function keys.
    {Introducer::kCsi, '~', 1, Key::kHome},
    {Introducer::kCsi, '~', 2, Key::kInsert},
    {Introducer::kCsi, '~', 3, Key::kDelete},
    {Introducer::kCsi, '~', 4, Key::kEnd},
    {Introducer::kCsi, '~', 5, Key::kPageUp},
    {Introducer::kCsi, '~', 6, Key::kPageDown},
    {Introducer::kCsi, '~', 7, Key::kHome},
    {Introducer::kCsi, '~', 8, Key::kEnd},
    {Introducer::kCsi, '~', 11, Key::kF1},
    {Introducer::kCsi, '~', 12, Key::kF2},
    {Introducer::kCsi, '~', 13, Key::kF3},
    {Introducer::kCsi, '~', 14, Key::kF4},
    {Introducer::kCsi, '~', 15, Key::kF5},
    {Introducer::kCsi, '~', 17, Key::kF6},
    {Introducer::kCsi, '~', 18, Key::kF7},
    {Introducer::kCsi, '~', 19, Key::kF8},
    {Introducer::kCsi, '~', 20, Key::kF9},
    {Introducer::kCsi, '~', 21, Key::kF10},
    {Introducer::kCsi, '~', 23, Key::kF11},
    {Introducer::kCsi, '~', 24, Key::kF12},
};

// The Linux console's own forms: CSI [ A..E for F1..F5, and its application
// keypad's top row and plus key.
constexpr Key kLinuxFunctionKeys[] = {Key::kF1, Key::kF2, Key::kF3, Key::kF4, Key::kF5};
struct LinuxKeypadKey {
  char final_byte;
  Key key;
};
constexpr LinuxKeypadKey kLinuxKeypad[] = {
    {'Q', Key::kKpSlash}, {'R', Key::kKpStar}, {'S', Key::kKpMinus}, {'l', Key::kKpPlus}};

// The kitty protocol's numbers for the keys that are not text.
struct KittyKey {
  int code;
  Key key;
};
constexpr KittyKey kKittyKeys[] = {
    {27, Key::kEsc},         {13, Key::kEnter},       {9, Key::kTab},
    {127, Key::kBackspace},  {8, Key::kBackspace},    {57399, Key::kKp0},
    {57400, Key::kKp1},      {57401, Key::kKp2},      {57402, Key::kKp3},
    {57403, Key::kKp4},      {57404, Key::kKp5},      {57405, Key::kKp6},
    {57406, Key::kKp7},      {57407, Key::kKp8},      {57408, Key::kKp9},
    {57409, Key::kKpPoint},  {57410, Key::kKpSlash},  {57411, Key::kKpStar},
    {57412, Key::kKpMinus},  {57413, Key::kKpPlus},   {57414, Key::kKpEnter},
    {57417, Key::kKpLeft},   {57418, Key::kKpRight},  {57419, Key::kKpUp},
    {57420, Key::kKpDown},   {57421, Key::kKpPageUp}, {57422, Key::kKpPageDown},
    {57423, Key::kKpHome},   {57424, Key::kKpEnd},    {57425, Key::kKpInsert},
    {57426, Key::kKpDelete}, {57427, Key::kKpBegin},
};

// The 8-bit C1 controls that open a sequence or a string, each with the
// 7-bit form it stands for (ESC and the byte 0x40 lower). A terminal may send
// them as the raw byte (0x9B) or, in UTF-8, as the character (C2 9B); any
// other C1 control is no key and is dropped.
struct C1Introducer {
  unsigned char code;
  char seven_bit;
};
constexpr C1Introducer kC1Introducers[] = {
    {0x9B, '['},   // CSI
    {0x8F, 'O'},   // SS3
    {0x9D, ']'},   // OSC
    {0x90, 'P'},   // DCS
    {0x9F, '_'},   // APC
    {0x9E, '^'},   // PM
    {0x98, 'X'},   // SOS
    {0x9C, '\\'},  // ST: ends a string; alone it is nothing
};

constexpr bool IsC1(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F;
}

// A C1 control at the front of `s`, raw or in UTF-8.
struct C1Control {
  unsigned char code;
  std::size_t length;  // 1 raw, 2 in UTF-8
  char seven_bit;      // 0: not one that opens anything
};
std::optional<C1Control> C1At(std::string_view s) {
  const auto first = static_cast<unsigned char>(s[0]);
  C1Control control{first, 1, 0};
  if (first == 0xC2 && s.size() >= 2 && IsC1(static_cast<unsigned char>(s[1]))) {
    control = C1Control{static_cast<unsigned char>(s[1]), 2, 0};
  } else if (!IsC1(first)) {
    return std::nullopt;
  }
  for (const C1Introducer& entry : kC1Introducers) {
    if (entry.code == control.code) control.seven_bit = entry.seven_bit;
  }
  return control;
}

// The C0 control bytes a terminal sends for Ctrl+key and a few named keys.
std::optional<KeyEvent> KeyForControlByte(unsigned char byte, Modifiers mods) {
  switch (byte) {
    case 0x08:
    case 0x7F:
      return KeyFor(Key::kBackspace, mods);
    case 0x09:
      return KeyFor(Key::kTab, mods);
    case 0x0D:
      return KeyFor(Key::kEnter, mods);
    case 0x1B:
      return KeyFor(Key::kEsc, mods);
    case 0x00:
      mods.ctrl = true;
      return KeyForText('@', mods);
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
      mods.ctrl = true;
      return KeyForText(static_cast<char32_t>("\\]^_"[byte - 0x1C]), mods);
    default:
      mods.ctrl = true;
      return KeyForText(static_cast<char32_t>('a' + byte - 1), mods);
  }
}

std::optional<KeyEvent> KeyForKittyCode(int code, Modifiers mods) {
  for (const KittyKey& entry : kKittyKeys) {
    if (entry.code == code) return KeyFor(entry.key, mods);
  }
  if (code >= 0x20 && code < 0x110000 && code != 0x7F && (code < 0xE000 || code > 0xF8FF)) {
    return KeyForText(static_cast<char32_t>(code), mods);
  }
  return std::nullopt;  // lock keys, lone modifiers, media keys
}

std::optional<KeyEvent> LookUpSequence(Introducer introducer, char final_byte, int number,
                                       Modifiers mods) {
  for (const Sequence& entry : kSequences) {
    if (entry.introducer == introducer && entry.final_byte == final_byte &&
        entry.number == number) {
      return KeyFor(entry.key, mods);
    }
  }
  return std::nullopt;
}

// The parameters of a CSI sequence: ';' separates them, ':' their parts.
struct Parameters {
  std::vector<std::vector<int>> values;
  int At(std::size_t index, std::size_t part, int fallback) const {
    if (index >= values.size() || part >= values[index].size()) return fallback;
    return values[index][part] < 0 ? fallback : values[index][part];
  }
};

Parameters ParseParameters(std::string_view text) {
  Parameters parameters;
  parameters.values.emplace_back(1, -1);
  for (char c : text) {
    if (c == ';') {
      parameters.values.emplace_back(1, -1);
    } else if (c == ':') {
      parameters.values.back().push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& value = parameters.values.back().back();
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 10'000'000);
    }
  }
  return parameters;
}

// What one step of decoding found at the front of the held bytes.
struct Step {
  std::size_t consumed = 0;  // 0 (and no next state): incomplete, wait for more
  std::optional<KeyEvent> key;
  std::optional<TerminalReply> reply;
  std::optional<InputState> next_state;
};

// ESC ] OSC, ESC P DCS, ESC _ APC, ESC ^ PM, ESC X SOS: each opens a string
// that runs to BEL or ST (ESC \\).
bool OpensString(char c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

// The bracketed paste's markers: CSI 200 ~ opens it, CSI 201 ~ closes it.
constexpr std::string_view kPasteEndTail = "201~";

// Skips the parameter and intermediate bytes of a CSI sequence and its final
// byte; a byte that cannot be in one ends it and is decoded afresh.
Step SkipSequenceTail(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c <= 0x3F) continue;
    if (c >= 0x40 && c <= 0x7E) return Step{i + 1, {}, {}, InputState::kKeys};
    return Step{i, {}, {}, InputState::kKeys};
  }
  return Step{s.size(), {}, {}, {}};
}

// Skips a string's text up to BEL or ST (ESC \\, or the C1 ST raw or in
// UTF-8). UTF-8 characters are skipped whole, so a 0x9C inside one (as in
// U+201C) is text. Any other control byte cannot be in a string: it ends
// the string and is decoded as the key it is, so Ctrl+C, Enter or Esc typed
// after a string that never ended still work.
Step SkipString(std::string_view s, bool flush) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c <= 0x7E) continue;
    if (c >= 0x80) {
      if (const auto control = C1At(s.substr(i)); control && control->code == 0x9C) {
        return Step{i + control->length, {}, {}, InputState::kKeys};
      }
      const std::size_t length = Utf8Length(c);
      std::size_t k = 1;
      while (k < length && i + k < s.size() &&
             (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80)
        ++k;
      // A character the next read completes: its bytes wait for the rest.
      if (k < length && i + k == s.size() && !flush) return Step{i, {}, {}, {}};
      i += k - 1;
      continue;
    }
    if (c == 0x07) return Step{i + 1, {}, {}, InputState::kKeys};
    if (c == 0x1B) {
      if (i + 1 < s.size()) {
        if (s[i + 1] == '\\') return Step{i + 2, {}, {}, InputState::kKeys};
        return Step{i, {}, {}, InputState::kKeys};  // ESC starts something new
      }
      // ST may be on its way; once the timeout has passed it is the Esc key.
      if (flush) return Step{i, {}, {}, InputState::kKeys};
      return Step{i, {}, {}, {}};
    }
    return Step{i, {}, {}, InputState::kKeys};
  }
  return Step{s.size(), {}, {}, {}};
}

// The length of a mouse report's three values after CSI M: a byte each, or
// (mode 1005, for cells beyond 95) a two-byte UTF-8 character each; nothing
// while they have not all come.
std::optional<std::size_t> MouseReportLength(std::string_view s, bool flush) {
  std::size_t at = 0;
  for (int value = 0; value < 3; ++value) {
    if (at >= s.size()) return flush ? std::optional(s.size()) : std::nullopt;
    const auto lead = static_cast<unsigned char>(s[at]);
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (at + 1 >= s.size()) return flush ? std::optional(s.size()) : std::nullopt;
      if ((static_cast<unsigned char>(s[at + 1]) & 0xC0) == 0x80) ++at;
    }
    ++at;
  }
  return at;
}

// The answer to our status request for the cursor style (DECRQSS for
// DECSCUSR): ESC P 1 $ r Ps SP q ESC \\, or ESC P 0 $ r ESC \\ from a
// terminal that does not know the request (old xterms swap 0 and 1). `s`
// starts with ESC P. Nothing when it is some other string; an empty step
// while more of an answer may be on its way.
std::optional<Step> CursorStyleReport(std::string_view s, bool flush) {
  constexpr std::string_view kTerminator = "\x1b\\";
  const std::size_t end = s.find(kTerminator);
  std::string_view body = s.substr(2, end == std::string_view::npos ? s.npos : end - 2);
  if (end == std::string_view::npos && body.ends_with('\x1b')) body.remove_suffix(1);
  const auto fits = [](std::string_view text, std::size_t at, std::string_view allowed) {
    return at >= text.size() || allowed.find(text[at]) != std::string_view::npos;
  };
  if (!fits(body, 0, "01") || !fits(body, 1, "$") || !fits(body, 2, "r") ||
      body.find_first_not_of("0123456789 q", std::min<std::size_t>(3, body.size())) !=
          std::string_view::npos) {
    return std::nullopt;
  }
  if (end == std::string_view::npos) {
    if (flush || s.size() >= KeyDecoder::kMaxSequenceBytes) return std::nullopt;
    return Step{};
  }
  if (body.size() < 3) return std::nullopt;
  const std::string_view style = body.substr(3);
  int value = -1;
  if (style.size() >= 3 && style.size() <= 4 && style.ends_with(" q") &&
      style.find_first_not_of("0123456789") == style.size() - 2) {
    value = std::stoi(std::string(style.substr(0, style.size() - 2)));
  }
  return Step{
      end + kTerminator.size(), {}, TerminalReply{TerminalReplyKind::kCursorStyle, value}, {}};
}

class StepDecoder {
 public:
  StepDecoder(std::string_view held, bool flush, const KeyDecoderOptions& options,
              bool cursor_position_owed)
      : s_(held), flush_(flush), options_(options), cursor_position_owed_(cursor_position_owed) {}

  Step Run() {
    const auto byte = static_cast<unsigned char>(s_[0]);
    if (byte == kEsc) return Escape(s_, Modifiers{});
    if (const auto control = C1At(s_)) return C1(*control);
    if (byte < 0x20 || byte == 0x7F) return Step{1, KeyForControlByte(byte, Modifiers{}), {}, {}};
    return Text(s_, Modifiers{}, 0);
  }

 private:
  Step Text(std::string_view s, Modifiers mods, std::size_t prefix) {
    const std::size_t length = Utf8Length(static_cast<unsigned char>(s[0]));
    if (length == 0) return Step{prefix + 1, {}, {}, {}};  // a stray byte
    if (s.size() < length) return Incomplete(prefix + s.size());
    const auto c = DecodeUtf8(s.substr(0, length));
    if (!c) return Step{prefix + 1, {}, {}, {}};
    if (*c >= 0x80) mods = Modifiers{};  // Alt with a character the US layout lacks
    return Step{prefix + length, KeyForText(*c, mods), {}, {}};
  }

  // ESC [ or ESC O followed by a byte no sequence can go on with: it was Alt
  // with the letter, and what follows is decoded afresh (nothing is held
  // waiting for a sequence that cannot come).
  static Step NotASequence(char letter) {
    return Step{0, KeyForText(static_cast<char32_t>(letter), Modifiers{.alt = true}), {}, {}};
  }

  Step Incomplete(std::size_t held) {
    // Once the timeout has passed, an unfinished sequence is dropped.
    return Step{flush_ ? held : 0, {}, {}, {}};
  }

  // A C1 control: the sequence or string it opens, as its 7-bit form
  // would; never text, never Alt with a key.
  Step C1(const C1Control& control) {
    const std::string_view rest = s_.substr(control.length);
    if (control.seven_bit == '[' || control.seven_bit == 'O') {
      Step step = control.seven_bit == '[' ? Csi(rest, Modifiers{}) : Ss3(rest, Modifiers{});
      if (step.consumed > 0) {
        step.consumed += control.length;
        return step;
      }
      // Broken off at once, or never completed: the introducer alone goes.
      if (step.key || flush_) return Step{control.length, {}, {}, {}};
      return Step{};
    }
    if (OpensString(control.seven_bit)) return Step{control.length, {}, {}, InputState::kString};
    return Step{control.length, {}, {}, {}};
  }

  // ESC starts a sequence, or is Alt with the next key, or is the Esc key.
  Step Escape(std::string_view s, Modifiers mods) {
    if (s.size() == 1) return flush_ ? Step{1, KeyFor(Key::kEsc, mods), {}, {}} : Step{};
    const char next = s[1];
    if (next == '[' || next == 'O') {
      Step step = next == '[' ? Csi(s.substr(2), mods) : Ss3(s.substr(2), mods);
      if (step.consumed > 0 || step.key) {
        step.consumed += 2;
        return step;
      }
      // Nothing more came: it was Alt+[ or Alt+O after all.
      if (flush_)
        return Step{2, KeyForText(static_cast<char32_t>(next), Modifiers{.alt = true}), {}, {}};
      return Step{};
    }
    if (next == kEsc) {
      // ESC ESC [ A is how rxvt sends Alt with a sequence; ESC ESC otherwise
      // is Esc typed twice.
      if (!mods.alt && s.size() >= 3 && (s[2] == '[' || s[2] == 'O')) {
        Step step = Escape(s.substr(1), Modifiers{.alt = true});
        // An answer to our query right after the Esc key: the key comes
        // first, the answer is decoded afresh.
        if (step.reply) return Step{1, KeyFor(Key::kEsc, mods), {}, {}};
        if (step.consumed > 0) step.consumed += 1;
        return step;
      }
      if (!mods.alt && s.size() == 2 && !flush_) return Step{};
      return Step{1, KeyFor(Key::kEsc, mods), {}, {}};
    }
    if (OpensString(next) && !mods.alt) {
      if (next == 'P' && s.size() > 2) {
        if (const auto report = CursorStyleReport(s, flush_)) return *report;
      }
      // ESC ] alone is Alt+] (and so on); with more in the same burst it
      // opens a string.
      if (s.size() > 2) return Step{2, {}, {}, InputState::kString};
      if (!flush_) return Step{};
    }
    mods.alt = true;
    const auto byte = static_cast<unsigned char>(next);
    if (byte < 0x20 || byte == 0x7F) return Step{2, KeyForControlByte(byte, mods), {}, {}};
    return Text(s.substr(1), mods, 1);
  }

  // After ESC [.
  Step Csi(std::string_view s, Modifiers alt) {
    if (s.empty()) return Step{};
    if (s[0] == '[') {
      if (s.size() < 2) return Step{};
      if (s[1] >= 'A' && s[1] <= 'E')
        return Step{2, KeyFor(kLinuxFunctionKeys[s[1] - 'A'], alt), {}, {}};
      return Step{2, {}, {}, {}};
    }
    // An X10 mouse report: CSI M and three bytes of button and position,
    // any values.
    if (s[0] == 'M') {
      const auto length = MouseReportLength(s.substr(1), flush_);
      return length ? Step{1 + *length, {}, {}, {}} : Incomplete(s.size());
    }
    std::size_t i = 0;
    char prefix = 0;
    if (s[0] >= 0x3C && s[0] <= 0x3F) prefix = s[i++];
    for (; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (i >= KeyDecoder::kMaxSequenceBytes) return Step{i, {}, {}, InputState::kSequenceTail};
      if (c >= 0x30 && c <= 0x3F) continue;
      // rxvt ends modified editing keys with $ (Shift).
      if (c == '$' || (c >= 0x40 && c <= 0x7E)) {
        return Dispatch(prefix, ParseParameters(s.substr(prefix ? 1 : 0, i - (prefix ? 1 : 0))),
                        static_cast<char>(c), alt, i + 1);
      }
      if (c >= 0x20 && c <= 0x2F) continue;
      // Broken off by a byte that cannot be in it: junk; with nothing before
      // that byte, ESC [ was Alt+[ and the byte is decoded afresh.
      if (i == 0) return NotASequence('[');
      return Step{i, {}, {}, {}};
    }
    return Incomplete(s.size());
  }

  Step Dispatch(char prefix, const Parameters& p, char final_byte, Modifiers alt,
                std::size_t consumed) {
    Step step{consumed, {}, {}, {}};
    if (prefix == '?') {
      if (final_byte == 'c')
        step.reply = TerminalReply{TerminalReplyKind::kDeviceAttributes, p.At(0, 0, 0)};
      if (final_byte == 'u')
        step.reply = TerminalReply{TerminalReplyKind::kKittyKeyboardFlags, p.At(0, 0, 0)};
      if (final_byte == 'R')
        step.reply = TerminalReply{TerminalReplyKind::kCursorPosition, p.At(1, 0, 0)};
      return step;
    }
    if (prefix != 0) return step;  // secondary attributes, SGR mouse reports and the like
    if (final_byte == 'n') {
      // No key ends in n: the answer to a status request, good or bad.
      step.reply = TerminalReply{TerminalReplyKind::kStatus, p.At(0, 0, 0)};
      return step;
    }
    if (final_byte == 'R' && cursor_position_owed_ && p.At(0, 0, 0) == 1) {
      step.reply = TerminalReply{TerminalReplyKind::kCursorPosition, p.At(1, 0, 0)};
      return step;
    }
    if (final_byte == '~' && p.At(0, 0, 0) == 200) {
      step.next_state = InputState::kPaste;
      return step;
    }
    Modifiers mods = FromParameter(p.At(1, 0, 1));
    mods.alt = mods.alt || alt.alt;
    if (final_byte == 'u') {
      if (p.At(1, 1, 1) == 3) return step;  // a key release
      step.key = KeyForKittyCode(p.At(0, 0, 0), mods);
      return step;
    }
    if (final_byte == '~' && p.At(0, 0, 0) == 27 && p.values.size() >= 3) {
      // xterm's modifyOtherKeys form: CSI 27 ; modifiers ; code ~
      step.key = KeyForKittyCode(p.At(2, 0, 0), mods);
      return step;
    }
    if (final_byte == '$' || final_byte == '^' || final_byte == '@') {
      Modifiers rxvt = alt;
      rxvt.shift = final_byte != '^';
      rxvt.ctrl = final_byte != '$';
      step.key = LookUpSequence(Introducer::kCsi, '~', p.At(0, 0, 0), rxvt);
      return step;
    }
    if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt's Shift+cursor keys
      step.key = LookUpSequence(Introducer::kCsi, static_cast<char>(final_byte - 0x20), 0,
                                Modifiers{.shift = true, .alt = alt.alt});
      return step;
    }
    if (final_byte == 'Z') {
      step.key = KeyFor(Key::kTab, Modifiers{.shift = true, .alt = mods.alt, .ctrl = mods.ctrl});
      return step;
    }
    const int number = final_byte == '~' ? p.At(0, 0, 0) : 0;
    step.key = LookUpSequence(Introducer::kCsi, final_byte, number, mods);
    return step;
  }

  // After ESC O. Some terminals put a modifier digit before the final byte.
  Step Ss3(std::string_view s, Modifiers alt) {
    std::size_t i = 0;
    int modifier = 1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 3) modifier = s[i++] - '0';
    if (i >= s.size()) return Incomplete(s.size());
    const char final_byte = s[i];
    Modifiers mods = FromParameter(modifier);
    mods.alt = mods.alt || alt.alt;
    Step step{i + 1, {}, {}, {}};
    if (options_.linux_console) {
      for (const LinuxKeypadKey& entry : kLinuxKeypad) {
        if (entry.final_byte == final_byte) {
          step.key = KeyFor(entry.key, mods);
          return step;
        }
      }
      if (final_byte == 'P') return step;  // NumLock
    }
    if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt's Ctrl+cursor keys
      step.key = LookUpSequence(Introducer::kSs3, static_cast<char>(final_byte - 0x20), 0,
                                Modifiers{.alt = mods.alt, .ctrl = true});
      return step;
    }
    if (static_cast<unsigned char>(final_byte) < 0x40 ||
        static_cast<unsigned char>(final_byte) > 0x7E) {
      return NotASequence('O');
    }
    step.key = LookUpSequence(Introducer::kSs3, final_byte, 0, mods);
    return step;
  }

  std::string_view s_;
  bool flush_;
  const KeyDecoderOptions& options_;
  bool cursor_position_owed_;
};

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, TimeMs now_ms) {
  if (bytes.empty()) return;
  // Held bytes that have waited past the timeout resolve before the new ones.
  Advance(now_ms);
  held_.append(bytes);
  last_byte_ms_ = now_ms;
  Decode(false);
}

void KeyDecoder::Advance(TimeMs now_ms) {
  if (!held_.empty() && now_ms - last_byte_ms_ >= kLoneEscTimeoutMs) Decode(true);
  if (state_ != InputState::kKeys && now_ms - last_byte_ms_ >= kOpenSequenceTimeoutMs) {
    state_ = InputState::kKeys;
    Decode(true);
  }
}

std::optional<TimeMs> KeyDecoder::Deadline() const {
  if (!held_.empty()) return last_byte_ms_ + kLoneEscTimeoutMs;
  if (state_ != InputState::kKeys) return last_byte_ms_ + kOpenSequenceTimeoutMs;
  return std::nullopt;
}

namespace {

// Inside a paste: text and control keys as typed, but an ESC only ends the
// paste (with its marker); any other ESC is dropped, so that pasted text can
// neither open a string that would swallow the rest nor act as the Esc key.
Step PasteStep(std::string_view s, bool flush, const KeyDecoderOptions& options) {
  // The bytes of a CSI at the front: ESC [, or the C1 control raw or in UTF-8.
  std::size_t introducer = 0;
  if (s[0] == kEsc) {
    if (s.size() == 1) return flush ? Step{1, {}, {}, {}} : Step{};
    if (s[1] != '[') return Step{1, {}, {}, {}};
    introducer = 2;
  } else if (const auto control = C1At(s)) {
    if (control->seven_bit != '[') return Step{control->length, {}, {}, {}};
    introducer = control->length;
  } else {
    return StepDecoder(s, flush, options, false).Run();
  }
  const std::string_view rest = s.substr(introducer);
  if (rest.starts_with(kPasteEndTail)) {
    return Step{introducer + kPasteEndTail.size(), {}, {}, InputState::kKeys};
  }
  if (!flush && kPasteEndTail.starts_with(rest)) return Step{};  // the marker may be on its way
  // Only the ESC or the C1 control goes; what followed it is pasted text.
  return Step{introducer == 2 ? 1 : introducer, {}, {}, {}};
}

}  // namespace

void KeyDecoder::Decode(bool flush) {
  std::size_t at = 0;
  while (at < held_.size()) {
    const std::string_view rest = std::string_view(held_).substr(at);
    Step step;
    switch (state_) {
      case InputState::kKeys:
        step = StepDecoder(rest, flush, options_, cursor_position_owed_).Run();
        break;
      case InputState::kSequenceTail:
        step = SkipSequenceTail(rest);
        break;
      case InputState::kString:
        step = SkipString(rest, flush);
        break;
      case InputState::kPaste:
        step = PasteStep(rest, flush, options_);
        break;
    }
    if (step.consumed == 0 && !step.next_state) break;
    at += step.consumed;
    if (step.key) keys_.push_back(*step.key);
    if (step.reply) replies_.push_back(*step.reply);
    if (step.reply && step.reply->kind == TerminalReplyKind::kCursorPosition) {
      cursor_position_owed_ = false;
    }
    if (step.next_state) state_ = *step.next_state;
  }
  held_.erase(0, at);
}

std::optional<KeyEvent> KeyDecoder::NextKey() {
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<TerminalReply> KeyDecoder::NextReply() {
  if (replies_.empty()) return std::nullopt;
  const TerminalReply reply = replies_.front();
  replies_.pop_front();
  return reply;
}

}  // namespace korvane
