// CP437, the character set of every text the program holds, as Unicode: the
// one table the host's side (file names, the terminal) converts through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The Unicode character CP437 code `code` shows as (every code is a glyph).
char32_t Cp437ToUnicode(std::uint8_t code);
// The CP437 text in UTF-8, character by character.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace korvane
