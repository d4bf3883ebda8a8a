// A desktop window as the console's display and keyboard: the VGA's 80 x 25
// text mode pixel for pixel (720 x 400, scaled by whole multiples and
// letter-boxed in black), its blinking underline cursor, and the keys of the
// PC keyboard. It draws only when the picture changed or the cursor blinks,
// and sleeps in SDL's event wait between. Closing the window is Ctrl+Break.
#pragma once

#include <SDL.h>

#include <array>
#include <optional>

#include "console/device.h"
#include "sdl/sdl_subsystem.h"
#include "text_mode/text_mode_raster.h"
#include "window/window_keys.h"

namespace korvane {

// The largest whole multiple of the text mode that fits `width` x `height`
// pixels (at least 1).
int WholeScale(int width, int height);
// Where the picture goes in a window of that size: scaled by the whole
// multiple that fits, centred; a window smaller than the picture gets it
// shrunk to fit, aspect kept.
SDL_Rect PictureRect(int window_width, int window_height);

class WindowDevice : public Device {
 public:
  // Opens the window; StartupRefused when there is no display to open it on.
  WindowDevice();
  ~WindowDevice() override;
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  void Present(const Frame& frame) override;
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override;
  TimeMs Now() override;
  // The window has no speaker of its own; the bell is silent.
  void Beep() override {}

  // At the end of a run: keeps the last screen on display until the
  // applicant presses a key or closes the window. A display that goes away
  // meanwhile ends the process with the run's `exit_code`.
  void HoldLastScreen(int exit_code);

 private:
  void HandleEvent(const SDL_Event& event);
  // The window was closed: Ctrl+Break for the program, and nothing more to show.
  void Close();
  // Waits for the next event until `deadline` (forever when empty), keeping
  // the cursor blinking meanwhile.
  void WaitForEvent(std::optional<TimeMs> deadline);
  // The blink phase as far as it shows: clocks nothing on screen depends on
  // count as lit.
  TextModePhase VisiblePhase(TimeMs now) const;
  bool Blinks() const;
  // Draws the stored frame when it or the blink phase differs from what the
  // window shows (only the rows that differ), or the window needs a repaint.
  void Show();
  // Which text rows of the picture differ from what the window shows (all
  // of them for a repaint).
  using ChangedRows = std::array<bool, kScreenRows>;
  ChangedRows RowsToDraw() const;
  // Scales the changed rows into the locked surface, unlocks it and updates
  // the window with them.
  void CopyRows(SDL_Surface* surface, const SDL_Rect& picture, const ChangedRows& changed);

  std::optional<SdlSubsystem> video_;  // first in, last out
  SDL_Window* window_ = nullptr;
  SDL_Surface* picture_ = nullptr;  // over pixels_
  TextModePixels pixels_;
  TextModePixels shown_;  // what the window shows, unscaled
  HeldFrame held_;
  bool repaint_ = true;
  int surface_width_ = 0;  // the window's size when last drawn
  int surface_height_ = 0;
  TextModePhase shown_phase_;
  TimeMs epoch_ms_ = 0;
  bool closed_ = false;
  bool break_owed_ = false;  // the Ctrl+Break of the close, still to deliver
  int key_presses_ = 0;      // keys pressed so far, modifiers and repeats aside
  WindowKeyboard keyboard_;
};

}  // namespace korvane
