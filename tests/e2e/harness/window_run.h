// Runs the real program in its window on a virtual X display (Xvfb): keys
// typed through the X server (xdotool, which uses XTest), the window's
// pixels read back with XGetImage, the exit code, the working directory.
//
//   VirtualDisplay display;
//   WindowRun run(display);
//   ASSERT_TRUE(run.WaitForWindow(10s));
//   run.Key("Return");
//   auto shot = run.Capture();
//
// Each run gets a fresh temporary working directory, removed afterwards;
// standard input and output are not terminals, as when the program is
// started from the desktop's menu.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::e2e {

using namespace std::chrono_literals;

// Pixels, row-major, each 0x00RRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  friend bool operator==(const Picture&, const Picture&) = default;
};

// Saves a picture as PNG (for a look at a failure, and the manual's picture).
void SavePicture(const Picture& picture, const std::string& path);

class VirtualDisplay {
 public:
  // A screen of that size; the window's first size follows from it.
  explicit VirtualDisplay(int width = 1600, int height = 1000);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // The X server goes away, as when the desktop session ends.
  void Stop();

  const std::string& Name() const { return name_; }  // ":N"
  Display* X() const { return x_; }
  pid_t ServerPid() const { return server_; }

 private:
  pid_t server_ = -1;
  std::string name_;
  Display* x_ = nullptr;
};

// A Wayland compositor without a seat (no keyboard, no pointer): weston's
// headless backend, on a socket in a runtime directory of its own.
class SeatlessCompositor {
 public:
  SeatlessCompositor();
  ~SeatlessCompositor();
  SeatlessCompositor(const SeatlessCompositor&) = delete;
  SeatlessCompositor& operator=(const SeatlessCompositor&) = delete;

  bool Ready() const { return ready_; }
  // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client.
  std::vector<std::string> Environment() const;

 private:
  pid_t server_ = -1;
  std::string runtime_directory_;
  bool ready_ = false;
};

struct WindowRunOptions {
  std::vector<std::string> args = {};
  std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};  // added to PATH, HOME, LANG
  bool with_display = true;                                  // DISPLAY names the virtual display
};

class WindowRun {
 public:
  explicit WindowRun(VirtualDisplay& display, WindowRunOptions options = {});
  ~WindowRun();  // kills the program if it still runs
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Waits for the program's window to be mapped and gives it the focus.
  bool WaitForWindow(std::chrono::milliseconds timeout);
  ::Window WindowId() const { return window_; }

  // Keys through the X server: xdotool key names ("Return", "ctrl+c") and text.
  void Key(const std::string& keys);
  void Type(const std::string& utf8);
  // Asks the window to close, as a window manager's close button does.
  void Close();

  // The window's pixels now; nothing once it is gone.
  std::optional<Picture> Capture() const;
  std::optional<std::uint32_t> PixelAt(int x, int y) const;

  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  const std::string& WorkingDirectory() const { return directory_; }
  pid_t Pid() const { return pid_; }
  std::string StandardError() const;

 private:
  void Xdotool(const std::vector<std::string>& args);

  VirtualDisplay& display_;
  std::string directory_;
  std::string stderr_path_;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  ::Window window_ = 0;
};

}  // namespace korvane::e2e
