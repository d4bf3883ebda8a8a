#include "input/line_editor.h"

#include "console/console.h"

namespace korvane {

// STAND-IN: characters and Enter only.
String255 ReadField(std::uint8_t maxLen) {
  String255 text;
  for (std::uint8_t code = ReadKey(); code != 13; code = ReadKey()) {
    if (code == 8 || code == 27 || code == 7 || text.Length() >= maxLen) continue;
    WriteChar(code);
    text.Append(code);
  }
  return text;
}

void EraseBack(std::uint8_t count) {
  for (std::uint8_t i = 0; i < count; ++i) WriteText("\x08 \x08");
}

}  // namespace korvane
