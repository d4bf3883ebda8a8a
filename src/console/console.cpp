#include "console/console.h"

#include <cassert>

#include "console/program_exit.h"
#include "console/runtime_error.h"

namespace korvane {

namespace {

Console* g_console = nullptr;

// Screen writes cannot fail; the check after them is kept so that every
// output statement is followed by one, as everywhere else in the program.
constexpr CodeLocation kScreenWrite{0x0001, 0x0010};

void PutCodes(std::string_view text) {
  Console& console = TheConsole();
  for (char c : text) {
    if (console.Screen().Put(static_cast<std::uint8_t>(c), TextAttr)) console.Host().Beep();
  }
}

// Ctrl+Break is acted on at the next key read or screen write.
void CheckBreak() {
  Keyboard& keys = TheConsole().Keys();
  if (!keys.BreakRaised()) return;
  keys.Flush();
  keys.ClearBreak();
  WriteUnchecked("^C\r\n");
  throw ProgramExit{kExitBreak};
}

}  // namespace

std::uint8_t TextAttr = 0x07;

Console::Console(Device& device) : device_(device) {
  device_.Attach(*this);
}

void Console::Present(bool step) {
  device_.Present(Frame{screen_.Cells(), vga_.Dac(), vga_.Attributes(), screen_.CursorColumn(),
                        screen_.CursorRow(), CursorVisible(), step});
}

void Console::PumpUntil(TimeMs deadline) {
  while (auto key = device_.WaitForKey(deadline)) keyboard_.Push(*key);
}

void Console::WaitForKeyInBuffer() {
  while (keyboard_.Empty()) {
    if (auto key = device_.WaitForKey(std::nullopt)) keyboard_.Push(*key);
  }
}

ConsoleSession::ConsoleSession(Device& device) : console_(device), previous_(g_console) {
  g_console = &console_;
  const Cell& under_cursor =
      console_.Screen().At(console_.Screen().CursorColumn(), console_.Screen().CursorRow());
  TextAttr = under_cursor.attr & 0x7F;
}

ConsoleSession::~ConsoleSession() {
  console_.Present();
  g_console = previous_;
}

Console& TheConsole() {
  assert(g_console != nullptr && "console used outside a ConsoleSession");
  return *g_console;
}

void ClearScreen() {
  TheConsole().Screen().Clear(TextAttr);
}

void GotoXY(int column, int row) {
  TheConsole().Screen().GotoXY(column, row);
}

int WhereX() {
  return TheConsole().Screen().CursorColumn();
}

int WhereY() {
  return TheConsole().Screen().CursorRow();
}

void WriteText(std::string_view text) {
  CheckBreak();
  PutCodes(text);
  IoCheck(kScreenWrite);
}

void WriteChar(std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  WriteText(std::string_view(&c, 1));
}

void WriteLine() {
  WriteText("\r\n");
}

void WriteUnchecked(std::string_view text) {
  PutCodes(text);
}

void SetForeground(std::uint8_t color) {
  if (color > 15) color = static_cast<std::uint8_t>((color & 15) | 128);
  TextAttr = static_cast<std::uint8_t>((TextAttr & 0x70) | color);
}

std::uint8_t ReadKey() {
  Console& console = TheConsole();
  CheckBreak();
  if (auto pending = console.Keys().TakePending()) return *pending;
  console.Present();
  console.WaitForKeyInBuffer();
  CheckBreak();
  const std::uint16_t word = *console.Keys().Pop();
  const auto scan = static_cast<std::uint8_t>(word >> 8);
  const auto ch = static_cast<std::uint8_t>(word & 0xFF);
  // The grey keys report 0xE0 as their character code: they have none.
  if (ch == 0 || (ch == 0xE0 && scan != 0)) {
    console.Keys().SetPending(scan);
    return 0;
  }
  return ch;
}

std::uint16_t ReadKeyStroke() {
  Console& console = TheConsole();
  console.Present();
  console.WaitForKeyInBuffer();
  return *console.Keys().Pop();
}

void Delay(std::uint32_t ms) {
  if (ms == 0) return;
  Console& console = TheConsole();
  // The deadline is taken before the frame goes out, so output time is part
  // of the wait instead of adding to it.
  const TimeMs deadline = console.Host().Now() + static_cast<TimeMs>(ms);
  console.Present(/*step=*/true);
  console.PumpUntil(deadline);
}

void SetCursorShape(std::uint16_t shape) {
  TheConsole().SetCursorShape(shape);
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  TheConsole().Video().Out(port, value);
}

std::uint8_t PortIn(std::uint16_t port) {
  return TheConsole().Video().In(port);
}

}  // namespace korvane
