// Code page 437 both ways: the glyph every screen byte shows as (control
// codes included, so no screen byte ever reaches a terminal as a control
// byte), and the byte a typed Unicode character stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// The character cell `code` shows; 0x00 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);
// The same as UTF-8, one to three bytes.
std::string_view Cp437ToUtf8(std::uint8_t code);
// The byte for a typed character; nothing for a character CP437 lacks.
// Control characters are keys, not text: they have no byte here.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codepoint);

// UTF-8 both ways, strictly: the encoder, the length of the sequence a lead
// byte starts (1 to 4; 0 for a byte that cannot start one), and the decoder
// of one whole sequence of that length, which refuses a continuation byte
// that is not one, an overlong form, a surrogate and anything past U+10FFFF.
void AppendUtf8(std::string& out, char32_t codepoint);
std::size_t Utf8Length(unsigned char lead);
std::optional<char32_t> DecodeUtf8(std::string_view bytes);
// Decodes the next UTF-8 character from the front of `text` and removes it;
// a malformed byte is removed as nothing. `text` must not be empty.
std::optional<char32_t> TakeUtf8(std::string_view& text);

}  // namespace korvane
