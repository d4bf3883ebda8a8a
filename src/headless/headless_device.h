// The device for tests: keys come from a script, time is a virtual clock that
// only waits advance (a whole run takes milliseconds), and the cells, cursor,
// DAC and port accesses can be read back at any moment.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <vector>

#include "console/console.h"
#include "console/device.h"

namespace korvane {

// Thrown when the program waits for a key the script does not hold.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited") {}
};

struct ScriptedKey {
  KeyEvent key;
  TimeMs at_ms = 0;  // the key is typed at this virtual time (or at once when earlier)
};

// A frame as it was shown, and when.
struct PresentedFrame : StoredFrame {
  PresentedFrame(const Frame& frame, TimeMs at) : StoredFrame(frame), at_ms(at) {}
  TimeMs at_ms = 0;
};

class HeadlessDevice : public Device {
 public:
  HeadlessDevice() = default;

  void Attach(Console& console) override;
  void Present(const Frame& frame) override;
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override;
  TimeMs Now() override { return now_ms_; }
  void Beep() override { ++beeps_; }

  // Script.
  void Type(KeyEvent key, TimeMs at_ms = 0) { script_.push_back({key, at_ms}); }
  void TypeText(std::string_view cp437);  // character keys, scan code 0
  void TypeBreak(TimeMs at_ms = 0) { Type(kBreakKey, at_ms); }
  std::size_t KeysLeft() const { return script_.size(); }

  // Readback of the live console.
  const Cell& CellAt(int column, int row) const;
  std::string RowText(int row, int first_column = 1, int last_column = kScreenColumns) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const;
  const DacTable& Dac() const;
  const std::vector<PortAccess>& PortLog() const;
  void ClearPortLog();

  // What was shown.
  const std::vector<PresentedFrame>& Frames() const { return frames_; }
  void KeepFrames(bool keep) { keep_frames_ = keep; }
  int PresentCount() const { return present_count_; }
  int Beeps() const { return beeps_; }

 private:
  const Console& Live() const;

  std::deque<ScriptedKey> script_;
  Console* console_ = nullptr;
  TimeMs now_ms_ = 0;
  int beeps_ = 0;
  int present_count_ = 0;
  bool keep_frames_ = false;
  std::vector<PresentedFrame> frames_;
};

}  // namespace korvane
