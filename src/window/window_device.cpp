#include "window/window_device.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/monotonic_clock.h"
#include "console/program_exit.h"
#include "window/host_choice.h"
#include "window/video_drivers.h"
#include "window/window_icon.h"

namespace korvane {

namespace {

constexpr const char* kWindowTitle = "korvane appgen";
// Room kept free for the window's title bar when the first size is chosen.
constexpr int kTitleBarAllowancePx = 48;

bool Named(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && value[0] != '\0';
}

StartupRefused CannotOpen() {
  return StartupRefused{std::string("korvane-appgen: cannot open a window: ") + SDL_GetError()};
}

// The window shows the picture at a whole multiple in its own pixel format,
// so rows can be scaled into it with plain copies (SDL's general stretch
// cost most of a frame).
bool ScalesByCopying(const SDL_Surface* surface, const SDL_Rect& picture) {
  return surface->format->format == SDL_PIXELFORMAT_RGB888 && picture.w % kTextModeWidthPx == 0 &&
         picture.w / kTextModeWidthPx == picture.h / kTextModeHeightPx;
}

// Scales the picture's pixel rows [first, end) into the window: each pixel
// repeated across, then each row copied down.
void ScaleRows(const TextModePixels& pixels, SDL_Surface* surface, const SDL_Rect& picture,
               int first, int end) {
  const int scale = picture.w / kTextModeWidthPx;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  for (int y = first; y < end; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(
                    base + static_cast<std::ptrdiff_t>(picture.y + y * scale) * surface->pitch) +
                picture.x;
    const std::uint32_t* source = &pixels[static_cast<std::size_t>(y) * kTextModeWidthPx];
    if (scale == 2) {
      // The common case (a 1080p desktop) with a constant count, which the
      // compiler turns into wide stores.
      for (int x = 0; x < kTextModeWidthPx; ++x) row[2 * x] = row[2 * x + 1] = source[x];
    } else {
      std::uint32_t* out = row;
      for (int x = 0; x < kTextModeWidthPx; ++x) {
        for (int i = 0; i < scale; ++i) *out++ = source[x];
      }
    }
    for (int copy = 1; copy < scale; ++copy) {
      std::memcpy(reinterpret_cast<std::uint8_t*>(row) + copy * surface->pitch, row,
                  static_cast<std::size_t>(picture.w) * sizeof(std::uint32_t));
    }
  }
}

constexpr std::size_t kRowPixels = static_cast<std::size_t>(kTextModeWidthPx) * kCellHeightPx;

// The letter-box: black bars around the picture.
void FillLetterBox(SDL_Surface* surface, const SDL_Rect& picture) {
  const std::uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[] = {
      {0, 0, surface->w, picture.y},
      {0, picture.y + picture.h, surface->w, surface->h - picture.y - picture.h},
      {0, picture.y, picture.x, picture.h},
      {picture.x + picture.w, picture.y, surface->w - picture.x - picture.w, picture.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
}

void SetIcon(SDL_Window* window) {
  std::vector<std::uint32_t> pixels = WindowIconPixels();
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSizePx, kWindowIconSizePx, 32,
                                         kWindowIconSizePx * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);  // copies the pixels
  SDL_FreeSurface(icon);
}

}  // namespace

int WholeScale(int width, int height) {
  return std::max(1, std::min(width / kTextModeWidthPx, height / kTextModeHeightPx));
}

SDL_Rect PictureRect(int window_width, int window_height) {
  const int scale = WholeScale(window_width, window_height);
  int width = kTextModeWidthPx * scale;
  int height = kTextModeHeightPx * scale;
  if (width > window_width || height > window_height) {
    // Smaller than the text mode itself: shrink, keeping the 9:5 shape.
    width = std::min(window_width, window_height * kTextModeWidthPx / kTextModeHeightPx);
    height = width * kTextModeHeightPx / kTextModeWidthPx;
  }
  return SDL_Rect{(window_width - width) / 2, (window_height - height) / 2, width, height};
}

WindowDevice::WindowDevice()
    : pixels_(static_cast<std::size_t>(kTextModeWidthPx) * kTextModeHeightPx, 0),
      shown_(pixels_.size(), 0) {
  // A form being filled in is no game: the screen saver may come on, and
  // the desktop's compositor stays on.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Without a desktop SDL would fall back to drawing on the console's
  // framebuffer or nowhere at all; that is no window for an applicant.
  if (!DisplayPresent() && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    throw StartupRefused{
        "korvane-appgen: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset)"};
  }
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const VideoDriverChoice drivers =
      ChooseVideoDrivers(requested != nullptr ? requested : "", Named("DISPLAY"),
                         Named("WAYLAND_DISPLAY"), ProbeWaylandDisplay);
  if (drivers.drivers.empty()) {
    throw StartupRefused{"korvane-appgen: cannot open a window: " + drivers.refusal};
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.drivers.c_str());
  if (!video_.emplace(SDL_INIT_VIDEO).Started()) throw CannotOpen();
  // On X11 the picture goes to the window as it is (shared memory): SDL's
  // default there, a texture through OpenGL, costs more than the copy it
  // saves, and on a display without a GPU it renders in software on a dozen
  // threads. Wayland has no such path; SDL's texture is the way there.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = WholeScale(usable.w, usable.h - kTitleBarAllowancePx);
  }
  window_ =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kTextModeWidthPx * scale, kTextModeHeightPx * scale, SDL_WINDOW_RESIZABLE);
  picture_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), kTextModeWidthPx, kTextModeHeightPx,
                                                32, kTextModeWidthPx * 4, SDL_PIXELFORMAT_RGB888);
  if (window_ == nullptr || picture_ == nullptr) {
    const StartupRefused refused = CannotOpen();
    if (picture_ != nullptr) SDL_FreeSurface(picture_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    throw refused;
  }
  SDL_SetWindowMinimumSize(window_, kTextModeWidthPx / 2, kTextModeHeightPx / 2);
  SetIcon(window_);
  epoch_ms_ = Now();
}

WindowDevice::~WindowDevice() {
  SDL_FreeSurface(picture_);
  SDL_DestroyWindow(window_);
}

void WindowDevice::Present(const Frame& frame) {
  held_.Take(frame);
  Show();
}

bool WindowDevice::Blinks() const {
  if (held_.frame.cursor_visible) return true;
  return held_.HasBlinkingText();
}

TextModePhase WindowDevice::VisiblePhase(TimeMs now) const {
  TextModePhase phase = BlinkPhaseAt(now - epoch_ms_);
  if (!held_.frame.cursor_visible) phase.cursor_lit = true;
  if (!Blinks()) phase.blink_lit = true;
  return phase;
}

void WindowDevice::Show() {
  if (!held_.present || closed_) return;
  const TextModePhase phase = VisiblePhase(Now());
  if (held_.changed || phase != shown_phase_) {
    RasterizeTextMode(held_.frame.View(), phase, pixels_);
    held_.changed = false;
    shown_phase_ = phase;
  }
  ChangedRows changed = RowsToDraw();
  // A window resized since has a new surface, blank: all of it is drawn.
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width != surface_width_ || height != surface_height_) {
    repaint_ = true;
    changed.fill(true);
  }
  if (std::none_of(changed.begin(), changed.end(), [](bool row) { return row; })) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;  // the window system is busy: the next event repaints
  surface_width_ = width;
  surface_height_ = height;
  const SDL_Rect picture = PictureRect(surface->w, surface->h);
  if (repaint_) FillLetterBox(surface, picture);
  if (!ScalesByCopying(surface, picture) ||
      (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
    SDL_Rect target = picture;
    SDL_BlitScaled(picture_, nullptr, surface, &target);
    SDL_UpdateWindowSurface(window_);
  } else {
    CopyRows(surface, picture, changed);
  }
  for (std::size_t row = 0; row < changed.size(); ++row) {
    if (changed[row]) {
      std::memcpy(&shown_[row * kRowPixels], &pixels_[row * kRowPixels],
                  kRowPixels * sizeof(std::uint32_t));
    }
  }
  repaint_ = false;
}

// Only the text rows that changed go to the window: a blink of the cursor
// or a typed character is one row of 25.
WindowDevice::ChangedRows WindowDevice::RowsToDraw() const {
  ChangedRows changed{};
  for (std::size_t row = 0; row < changed.size(); ++row) {
    changed[row] = repaint_ || std::memcmp(&pixels_[row * kRowPixels], &shown_[row * kRowPixels],
                                           kRowPixels * sizeof(std::uint32_t)) != 0;
  }
  return changed;
}

void WindowDevice::CopyRows(SDL_Surface* surface, const SDL_Rect& picture,
                            const ChangedRows& changed) {
  const int scale = picture.w / kTextModeWidthPx;
  std::vector<SDL_Rect> bands;
  for (int row = 0; row < kScreenRows;) {
    if (!changed[static_cast<std::size_t>(row)]) {
      ++row;
      continue;
    }
    const int first = row;
    while (row < kScreenRows && changed[static_cast<std::size_t>(row)]) ++row;
    ScaleRows(pixels_, surface, picture, first * kCellHeightPx, row * kCellHeightPx);
    bands.push_back(SDL_Rect{picture.x, picture.y + first * kCellHeightPx * scale, picture.w,
                             (row - first) * kCellHeightPx * scale});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (repaint_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, bands.data(), static_cast<int>(bands.size()));
  }
}

void WindowDevice::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      Close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        Close();
      } else {
        // Shown, exposed, resized, restored: paint it all again.
        repaint_ = true;
      }
      break;
    case SDL_KEYDOWN:
      if (!event.key.repeat && !IsModifierKey(event.key.keysym.scancode)) ++key_presses_;
      keyboard_.KeyDown(event.key.keysym.scancode, event.key.keysym.mod);
      break;
    case SDL_KEYUP:
      keyboard_.KeyUp(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      keyboard_.Text(event.text.text);
      break;
    default:
      break;
  }
}

void WindowDevice::Close() {
  if (closed_) return;
  closed_ = true;
  break_owed_ = true;
  keyboard_.Clear();
  SDL_HideWindow(window_);
}

void WindowDevice::WaitForEvent(std::optional<TimeMs> deadline) {
  const TimeMs now = Now();
  std::optional<TimeMs> wake = deadline;
  if (Blinks()) {
    const TimeMs toggle = epoch_ms_ + NextBlinkToggle(now - epoch_ms_);
    wake = wake ? std::min(*wake, toggle) : toggle;
  }
  SDL_Event event;
  const int got =
      wake ? SDL_WaitEventTimeout(&event, static_cast<int>(std::max<TimeMs>(0, *wake - now)))
           : SDL_WaitEvent(&event);
  if (got != 0) HandleEvent(event);
}

std::optional<KeyEvent> WindowDevice::WaitForKey(std::optional<TimeMs> deadline) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
    if (break_owed_) {
      break_owed_ = false;
      return kBreakKey;
    }
    if (auto key = keyboard_.NextKey()) return key;
    if (closed_) {
      // Nobody is left to watch or type: time runs out at once, and a wait
      // for a key ends the run as Ctrl+Break does.
      if (deadline) return std::nullopt;
      throw ProgramExit{kExitBreak};
    }
    if (deadline && Now() >= *deadline) return std::nullopt;
    Show();
    WaitForEvent(deadline);
  }
}

namespace {

// The exit code of a run whose last screen is on display, -1 otherwise. Xlib
// ends the process with exit(1) when the X server goes away; the run is over
// by then, and ends with its own code instead.
int g_held_exit_code = -1;

void EndWithTheHeldRunsCode() {
  if (g_held_exit_code >= 0) _exit(g_held_exit_code);
}

}  // namespace

void WindowDevice::HoldLastScreen(int exit_code) {
  if (closed_) return;
  static const bool registered = std::atexit(EndWithTheHeldRunsCode) == 0;
  if (registered) g_held_exit_code = exit_code;
  // Keys typed before the end were meant for the program, not for this.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  keyboard_.Clear();
  const int presses = key_presses_;
  while (!closed_ && key_presses_ == presses) {
    Show();
    WaitForEvent(std::nullopt);
  }
  g_held_exit_code = -1;
}

TimeMs WindowDevice::Now() {
  return MonotonicMs();
}

}  // namespace korvane
