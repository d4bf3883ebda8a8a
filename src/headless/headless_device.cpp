/*
 * Runs a console without a screen or keyboard, on a clock that moves only inside WaitForKey. Keys
 * queued by Type and TypeText leave script_ in the order they were added, and each wait ends with
 * a key, a passed deadline or ScriptExhausted. The readback methods need Attach first, since they
 * look at the attached console's present state.
 */
#include "headless/headless_device.h"

#include <algorithm>

namespace korvane {

void HeadlessDevice::Attach(Console& console) {
  console_ = &console;
  // The port log is part of what tests read back.
  console.Video().SetPortLogging(true);
}

void HeadlessDevice::Present(const Frame& frame) {
  ++present_count_;
  // The count rises even when the frame itself is not kept.
  if (!keep_frames_) return;
  frames_.emplace_back(frame, now_ms_);
}

std::optional<KeyEvent> HeadlessDevice::WaitForKey(std::optional<TimeMs> deadline) {
  // Only the front key is looked at. With a key due at 500 and a deadline of 300, the clock stops
  // at 300 and the key stays queued.
  if (!script_.empty() && (!deadline || script_.front().at_ms <= *deadline)) {
    const ScriptedKey next = script_.front();
    script_.pop_front();
    // A key whose time has already passed must not turn the clock back.
    now_ms_ = std::max(now_ms_, next.at_ms);
    return next.key;
  }
  if (!deadline) throw ScriptExhausted();
  now_ms_ = std::max(now_ms_, *deadline);
  return std::nullopt;
}

void HeadlessDevice::TypeText(std::string_view cp437) {
  for (char c : cp437) Type(KeyEvent{0, static_cast<std::uint8_t>(c)});
}

const Console& HeadlessDevice::Live() const {
  if (console_ == nullptr) throw std::logic_error("no console runs on this device");
  return *console_;
}

const Cell& HeadlessDevice::CellAt(int column, int row) const {
  return Live().Screen().At(column, row);
}

std::string HeadlessDevice::RowText(int row, int first_column, int last_column) const {
  std::string text;
  for (int column = first_column; column <= last_column; ++column) {
    text.push_back(static_cast<char>(CellAt(column, row).ch));
  }
  return text;
}

int HeadlessDevice::CursorColumn() const {
  return Live().Screen().CursorColumn();
}
int HeadlessDevice::CursorRow() const {
  return Live().Screen().CursorRow();
}
bool HeadlessDevice::CursorVisible() const {
  return Live().CursorVisible();
}
const DacTable& HeadlessDevice::Dac() const {
  return Live().Video().Dac();
}
const std::vector<PortAccess>& HeadlessDevice::PortLog() const {
  return Live().Video().PortLog();
}
void HeadlessDevice::ClearPortLog() {
  console_->Video().ClearPortLog();
}

}  // namespace korvane
