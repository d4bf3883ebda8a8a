/*
 * Converts between code page 437 bytes, Unicode codepoints and UTF-8. The glyph table serves both
 * directions: a byte indexes it directly, while a codepoint above ASCII is searched for in it and
 * then among the look-alikes. The UTF-8 form of each glyph is derived from that table at compile
 * time, so the two cannot drift apart. TakeUtf8 walks a text by asking Utf8Length how many bytes
 * to take, having DecodeUtf8 check them and shortening the caller's view. The tables are constant,
 * and no state is kept between calls.
 */
#include "console/cp437.h"

#include <array>
#include <utility>

namespace korvane {

namespace {

// The position of an entry is its CP437 code, so inserting or moving one shifts the meaning of the
// codes after it.
constexpr std::array<char32_t, 256> kGlyphs = {
    // 0x00: the blank, then the glyphs the PC shows for the control codes.
    U' ',
    U'☺',
    U'☻',
    U'♥',
    U'♦',
    U'♣',
    U'♠',
    U'•',
    U'◘',
    U'○',
    U'◙',
    U'♂',
    U'♀',
    U'♪',
    U'♫',
    U'☼',
    U'►',
    U'◄',
    U'↕',
    U'‼',
    U'¶',
    U'§',
    U'▬',
    U'↨',
    U'↑',
    U'↓',
    U'→',
    U'←',
    U'∟',
    U'↔',
    U'▲',
    U'▼',
    // 0x20..0x7E: ASCII.
    U' ',
    U'!',
    U'"',
    U'#',
    U'$',
    U'%',
    U'&',
    U'\'',
    U'(',
    U')',
    U'*',
    U'+',
    U',',
    U'-',
    U'.',
    U'/',
    U'0',
    U'1',
    U'2',
    U'3',
    U'4',
    U'5',
    U'6',
    U'7',
    U'8',
    U'9',
    U':',
    U';',
    U'<',
    U'=',
    U'>',
    U'?',
    U'@',
    U'A',
    U'B',
    U'C',
    U'D',
    U'E',
    U'F',
    U'G',
    U'H',
    U'I',
    U'J',
    U'K',
    U'L',
    U'M',
    U'N',
    U'O',
    U'P',
    U'Q',
    U'R',
    U'S',
    U'T',
    U'U',
    U'V',
    U'W',
    U'X',
    U'Y',
    U'Z',
    U'[',
    U'\\',
    U']',
    U'^',
    U'_',
    U'`',
    U'a',
    U'b',
    U'c',
    U'd',
    U'e',
    U'f',
    U'g',
    U'h',
    U'i',
    U'j',
    U'k',
    U'l',
    U'm',
    U'n',
    U'o',
    U'p',
    U'q',
    U'r',
    U's',
    U't',
    U'u',
    U'v',
    U'w',
    U'x',
    U'y',
    U'z',
    U'{',
    U'|',
    U'}',
    U'~',
    U'⌂',
    // 0x80: accented letters, currency, Greek, box drawing, shades, maths.
    U'Ç',
    U'ü',
    U'é',
    U'â',
    U'ä',
    U'à',
    U'å',
    U'ç',
    U'ê',
    U'ë',
    U'è',
    U'ï',
    U'î',
    U'ì',
    U'Ä',
    U'Å',
    U'É',
    U'æ',
    U'Æ',
    U'ô',
    U'ö',
    U'ò',
    U'û',
    U'ù',
    U'ÿ',
    U'Ö',
    U'Ü',
    U'¢',
    U'£',
    U'¥',
    U'₧',
    U'ƒ',
    U'á',
    U'í',
    U'ó',
    U'ú',
    U'ñ',
    U'Ñ',
    U'ª',
    U'º',
    U'¿',
    U'⌐',
    U'¬',
    U'½',
    U'¼',
    U'¡',
    U'«',
    U'»',
    U'░',
    U'▒',
    U'▓',
    U'│',
    U'┤',
    U'╡',
    U'╢',
    U'╖',
    U'╕',
    U'╣',
    U'║',
    U'╗',
    U'╝',
    U'╜',
    U'╛',
    U'┐',
    U'└',
    U'┴',
    U'┬',
    U'├',
    U'─',
    U'┼',
    U'╞',
    U'╟',
    U'╚',
    U'╔',
    U'╩',
    U'╦',
    U'╠',
    U'═',
    U'╬',
    U'╧',
    U'╨',
    U'╤',
    U'╥',
    U'╙',
    U'╘',
    U'╒',
    U'╓',
    U'╫',
    U'╪',
    U'┘',
    U'┌',
    U'█',
    U'▄',
    U'▌',
    U'▐',
    U'▀',
    U'α',
    U'ß',
    U'Γ',
    U'π',
    U'Σ',
    U'σ',
    U'µ',
    U'τ',
    U'Φ',
    U'Θ',
    U'Ω',
    U'δ',
    U'∞',
    U'φ',
    U'ε',
    U'∩',
    U'≡',
    U'±',
    U'≥',
    U'≤',
    U'⌠',
    U'⌡',
    U'÷',
    U'≈',
    U'°',
    U'∙',
    U'·',
    U'√',
    U'ⁿ',
    U'²',
    U'■',
    U'\u00A0',
};

// Characters that look the same as a CP437 glyph and that keyboards and
// input methods produce in its place.
constexpr std::pair<char32_t, std::uint8_t> kLookAlikes[] = {
    {U'β', 0xE1}, {U'μ', 0xE6}, {U'Ω', 0xEA}, {U'∑', 0xE4}, {U'∈', 0xEE}, {U'ϕ', 0xED},
};

// Writes the UTF-8 bytes of a codepoint to `out` (room for 4); their count.
constexpr std::size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  // Two bytes carry five and six bits: U+00E9 becomes 0xC3 (0xC0 with 3) and 0xA9 (0x80 with
  // 0x29).
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  // Three bytes carry four, six and six bits: the full block U+2588 becomes 0xE2 0x96 0x88.
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Every glyph's UTF-8 bytes, made at compile time: the renderer looks one
// up for each cell it writes.
struct Utf8Table {
  std::array<std::array<char, 4>, 256> bytes{};
  // Glyphs take one to three bytes, so the length says how much of each four-byte slot is in use.
  std::array<std::uint8_t, 256> length{};
};

constexpr Utf8Table kUtf8Glyphs = [] {
  Utf8Table table;
  for (std::size_t code = 0; code < 256; ++code) {
    table.length[code] =
        static_cast<std::uint8_t>(EncodeUtf8(kGlyphs[code], table.bytes[code].data()));
  }
  return table;
}();

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t code) {
  return kGlyphs[code];
}

std::string_view Cp437ToUtf8(std::uint8_t code) {
  // The view points into the constant table, so it stays valid for the whole run and nothing is
  // allocated.
  return std::string_view(kUtf8Glyphs.bytes[code].data(), kUtf8Glyphs.length[code]);
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t codepoint) {
  // U+007F is refused as a control character, although code 0x7F is still reachable through its
  // glyph, the house, in the search below.
  if (codepoint < 0x20 || codepoint == 0x7F) return std::nullopt;
  if (codepoint < 0x7F) return static_cast<std::uint8_t>(codepoint);
  // Starts at 1 because code 0 shows as a blank, and a typed blank has already returned as 0x20.
  // The glyphs of the control codes are found too: a typed ☺ gives 0x01.
  for (int code = 1; code < 256; ++code) {
    if (kGlyphs[static_cast<std::size_t>(code)] == codepoint)
      return static_cast<std::uint8_t>(code);
  }
  // Tried only after the exact glyphs, so a look-alike never displaces a real match. A Greek β,
  // for example, gives 0xE1, the code whose glyph is ß.
  for (const auto& [look_alike, code] : kLookAlikes) {
    if (look_alike == codepoint) return code;
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  // EncodeUtf8 fills the buffer while the arguments are evaluated, so the bytes are in place
  // before append reads them.
  out.append(bytes, EncodeUtf8(c, bytes));
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
  // they fall through to 0. So do bytes from 0xF5 up, which would lead past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::optional<char32_t> DecodeUtf8(std::string_view bytes) {
  // The view must not be empty and must be exactly as long as Utf8Length says for its first byte.
  // A single byte is returned unchecked, and the length later indexes a table that ends at 4.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = bytes.size();
  if (length == 1) return lead;
  // The mask strips the length marker from the lead byte; each continuation byte then adds six
  // bits.
  char32_t c = length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by sequence length, this is the smallest codepoint that needs that many bytes. 0xE0
  // 0x80 0xAF decodes to 0x2F, which is below 0x800, so it is refused as overlong.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

std::optional<char32_t> TakeUtf8(std::string_view& text) {
  const std::size_t length = Utf8Length(static_cast<unsigned char>(text[0]));
  // The length test comes before the decoder runs, so a sequence cut off at the end of the text
  // counts as malformed.
  const std::optional<char32_t> c =
      length == 0 || length > text.size() ? std::nullopt : DecodeUtf8(text.substr(0, length));
  // Dropping one byte on failure guarantees progress and keeps what follows: for 0xE2 and then
  // "A", the first call returns nothing and the next returns "A".
  text.remove_prefix(c ? length : 1);
  return c;
}

}  // namespace korvane
