// The Linux terminal as the console's display and keyboard.
#pragma once

#include <termios.h>
#include <string>

#include "console/device.h"

namespace korvane {

class TerminalDevice : public Device {
 public:
  // Refuses (throws StartupRefused) when stdin/stdout are not a terminal.
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  void Present(const Frame& frame) override;
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override;
  TimeMs Now() override;
  void Beep() override;

 private:
  void WriteAll(const std::string& bytes);

  termios saved_{};
  std::string input_;
};

struct StartupRefused {
  std::string message;
};

}  // namespace korvane
