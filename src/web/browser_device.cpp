#include "web/browser_device.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/dac_rgb.h"
#include "console/vga.h"

namespace korvane {

namespace {

WebKeyboard keyboard;
BrowserDevice* running_device = nullptr;

// The page's side (src/web/page.js): painting, the cursor, the waits.
// `full`: the DAC stands at the standard palette, as at the end of a fade-in.
EM_JS(void, PagePaint, (const void* rgba, int first_row_px, int end_row_px, int full),
      { Module.korvanePage.paint(rgba, first_row_px, end_row_px, full); });
EM_JS(void, PageCursor, (int visible, int column, int row, int rgb),
      { Module.korvanePage.cursor(visible, column, row, rgb); });
EM_JS(void, PageClockAdvanced, (double now_ms), { Module.korvanePage.clockAdvanced(now_ms); });
// Resolves when a key arrives or after `timeout_ms` (never when negative).
EM_ASYNC_JS(void, PageWait, (double timeout_ms), { await Module.korvanePage.wait(timeout_ms); });

// ImageData's bytes R, G, B, A read as one little-endian word.
std::uint32_t CanvasWord(std::uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

BrowserDevice::BrowserDevice(bool stepped_clock) : stepped_clock_(stepped_clock) {
  keyboard.Clear();
  running_device = this;
  epoch_ms_ = Now();
}

BrowserDevice::~BrowserDevice() {
  if (running_device == this) running_device = nullptr;
}

WebKeyboard& BrowserDevice::Keys() {
  return keyboard;
}

void BrowserDevice::Present(const Frame& frame) {
  held_.Take(frame);
  Paint();
}

void BrowserDevice::Paint() {
  if (!held_.present) return;
  // The cursor is the page's own element over the canvas, blinking by
  // itself; the canvas shows the cells alone.
  TextModePhase phase{false, true};
  if (held_.HasBlinkingText()) phase.blink_lit = BlinkPhaseAt(Now() - epoch_ms_).blink_lit;
  if (!held_.changed && phase == shown_phase_) return;
  held_.changed = false;
  shown_phase_ = phase;
  RasterizeTextMode(held_.frame.View(), phase, pixels_);

  // Only the pixel rows that changed go to the canvas: a typed character is
  // one text row of 25.
  const bool first_paint = rgba_.empty();
  rgba_.resize(pixels_.size());
  int first = kTextModeHeightPx;
  int end = 0;
  for (int y = 0; y < kTextModeHeightPx; ++y) {
    bool changed = first_paint;
    const std::size_t base = static_cast<std::size_t>(y) * kTextModeWidthPx;
    for (std::size_t x = base; x < base + kTextModeWidthPx; ++x) {
      const std::uint32_t word = CanvasWord(pixels_[x]);
      changed = changed || rgba_[x] != word;
      rgba_[x] = word;
    }
    if (changed) {
      first = std::min(first, y);
      end = y + 1;
    }
  }
  if (end > first) PagePaint(rgba_.data(), first, end, held_.frame.dac == StandardDac() ? 1 : 0);

  const Cell& under = held_.frame.cells[static_cast<std::size_t>(
      (held_.frame.cursor_row - 1) * kScreenColumns + (held_.frame.cursor_column - 1))];
  const Rgb8 rgb = ToRgb8(held_.frame.dac[held_.frame.palette[TextColourOf(under.attr)]]);
  PageCursor(held_.frame.cursor_visible, held_.frame.cursor_column, held_.frame.cursor_row,
             (rgb.r << 16) | (rgb.g << 8) | rgb.b);
}

std::optional<KeyEvent> BrowserDevice::WaitForKey(std::optional<TimeMs> deadline) {
  for (;;) {
    if (auto key = keyboard.NextKey()) return key;
    const TimeMs now = Now();
    if (deadline && now >= *deadline) return std::nullopt;
    std::optional<TimeMs> wake = deadline;
    if (held_.HasBlinkingText()) {
      const TimeMs toggle = epoch_ms_ + NextBlinkToggle(now - epoch_ms_);
      wake = wake ? std::min(*wake, toggle) : toggle;
    }
    if (stepped_clock_ && wake) {
      // A look at the page's events, then straight to the wake-up time.
      PageWait(0);
      if (!!keyboard.Empty()) {
        stepped_now_ms_ = *wake;
        PageClockAdvanced(static_cast<double>(stepped_now_ms_));
      }
    } else {
      PageWait(wake ? static_cast<double>(*wake - now) : -1.0);
    }
    Paint();
  }
}

TimeMs BrowserDevice::Now() {
  if (stepped_clock_) return stepped_now_ms_;
  return static_cast<TimeMs>(emscripten_get_now());
}

std::string BrowserDevice::ScreenText() const {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::uint8_t code =
          held_.frame.cells[static_cast<std::size_t>(row * kScreenColumns + column)].ch;
      text += code == 0 ? std::string_view(" ") : Cp437ToUtf8(code);
    }
    text += '\n';
  }
  return text;
}

}  // namespace korvane

// The page's calls into the program (src/web/page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE int korvane_key_down(const char* code, const char* key, int modifiers) {
  const korvane::DomModifiers mods{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                                   (modifiers & 8) != 0};
  return korvane::BrowserDevice::Keys().KeyDown(code, key, mods) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void korvane_key_up(const char* code) {
  korvane::BrowserDevice::Keys().KeyUp(code);
}

EMSCRIPTEN_KEEPALIVE void korvane_text(const char* utf8) {
  korvane::BrowserDevice::Keys().Text(utf8);
}

// The characters on screen; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* korvane_screen_text() {
  static std::string text;
  text = korvane::running_device != nullptr ? korvane::running_device->ScreenText() : "";
  return text.c_str();
}

}  // extern "C"
