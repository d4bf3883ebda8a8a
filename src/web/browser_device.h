// A web page as the console's display and keyboard: the VGA's 80 x 25 text
// mode pixel for pixel in a <canvas> (the page scales it by whole multiples
// and centres it), the blinking underline cursor laid over it, and the keys
// of DOM keyboard events. Waits give the browser back its thread (ASYNCIFY)
// until a key comes or the deadline passes, so an unchanging screen costs
// nothing; the page draws only frames that differ.
//
// With the stepped clock (the tests' and benchmarks' choice) the page's
// time stands still while it waits for a key and jumps to the deadline of
// every timed wait, so a run takes no longer than its typing.
#pragma once

#include <optional>

#include "console/device.h"
#include "text_mode/text_mode_raster.h"
#include "web/web_keys.h"

namespace korvane {

class BrowserDevice : public Device {
 public:
  explicit BrowserDevice(bool stepped_clock);
  ~BrowserDevice() override;
  BrowserDevice(const BrowserDevice&) = delete;
  BrowserDevice& operator=(const BrowserDevice&) = delete;

  void Present(const Frame& frame) override;
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override;
  TimeMs Now() override;
  // The page has no speaker of its own; the bell is silent.
  void Beep() override {}

  // The keyboard the page's key events go to; the one of the running device.
  static WebKeyboard& Keys();
  // The characters on screen, row by row, as UTF-8 (for the page's tests).
  std::string ScreenText() const;

 private:
  // Paints the stored frame where it differs from what the canvas shows.
  void Paint();

  bool stepped_clock_;
  TimeMs stepped_now_ms_ = 0;
  TimeMs epoch_ms_ = 0;
  HeldFrame held_;
  TextModePhase shown_phase_;
  TextModePixels pixels_;
  std::vector<std::uint32_t> rgba_;  // what the canvas shows, as its bytes
};

}  // namespace korvane
