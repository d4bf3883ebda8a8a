// Every code ReadKey delivers is taken on its own, so a key without a
// character code arrives as a 0 and then its scan code, and both are
// characters like any other; only 7, 8, 13 and 27 have a meaning.
#include "input/line_editor.h"

#include "console/console.h"

namespace korvane {

namespace {

// Bell and Backspace are the console's own codes (console/text_screen.h);
// Enter reads as a carriage return.
constexpr std::uint8_t kEnter = kCarriageReturn;
constexpr std::uint8_t kEscape = 27;

}  // namespace

String255 ReadField(std::uint8_t maxLen) {
  String255 text;
  std::uint8_t count = 0;
  std::uint8_t code = 0;
  do {
    code = ReadKey();
    if (code == kBell) {
      // Neither sounded nor echoed.
    } else if (code == kEscape && count > 0) {
      EraseBack(count);
      count = 0;
      text.Clear();
    } else if (code == kBackspace && count > 0) {
      EraseBack(1);
      --count;
      text.DropLast();
    } else if (code == kBackspace || code == kEnter || code == kEscape) {
      // Nothing to remove, and Enter is never echoed.
    } else if (count >= maxLen) {
      // A full field drops the character without a sound.
    } else {
      WriteChar(code);
      ++count;
      text.Append(code);
    }
  } while (code != kEnter);
  return text;
}

void EraseBack(std::uint8_t count) {
  for (std::uint8_t i = 0; i < count; ++i) WriteText("\b \b");
}

}  // namespace korvane
