/*
 * Starts the X server, the compositor, the program and xdotool as child processes through one
 * fork-and-exec helper, and drives the program from outside. A VirtualDisplay has to be open first
 * and stay open while a WindowRun uses its connection. WaitForWindow() finds the window id that
 * Close(), Capture() and PixelAt() work on, so it comes before them. Running() collects the
 * program's exit status, and both WaitForExit() and the destructor rely on it.
 */
#include "harness/window_run.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "png/png_file.h"

namespace korvane::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Replaces the child with `argv` after setting up its environment; only
// async-signal-safe calls after the fork.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& directory, int stdout_fd, int stderr_fd, int extra_fd = -1) {
  // The arrays point into `argv` and `env`, and are filled here because growing a vector allocates
  // memory, which the child must not do.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> environment;
  for (const std::string& e : env) environment.push_back(const_cast<char*>(e.c_str()));
  environment.push_back(nullptr);
  const pid_t pid = fork();
  // The parent gets the child's pid, or -1 when fork() failed; Stop(), Running() and the
  // compositor's destructor take that as nothing to signal.
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(stdout_fd >= 0 ? stdout_fd : null, 1);
  // The copy made by dup2() does not inherit close-on-exec, so a log file opened with O_CLOEXEC
  // survives as descriptor 2 while its original closes at the exec.
  dup2(stderr_fd >= 0 ? stderr_fd : null, 2);
  if (extra_fd >= 0) dup2(extra_fd, 3);
  // _exit() skips the exit handlers and stdio buffers copied from the test process. A bad
  // directory ends in 126, a failed exec in 127.
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  execvpe(args[0], args.data(), environment.data());
  _exit(127);
}

// Children see this list and not the tests' own environment, so the DISPLAY or WAYLAND_DISPLAY of
// a desktop running the tests does not reach them unless a caller adds it.
std::vector<std::string> BaseEnvironment() {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "HOME"}) {
    if (const char* value = getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  env.push_back("LANG=C.UTF-8");
  // Only the sanitizer builds read it.
  env.push_back("LSAN_OPTIONS=suppressions=" KORVANE_SOURCE_DIR "/tests/e2e/window_lsan.supp");
  return env;
}

// Folds a wait status into one number as shells do: a child killed by SIGKILL (9) gives 128 + 9 =
// 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The mapped top-level window titled as the program's, if there is one.
::Window FindProgramWindow(Display* x) {
  ::Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  ::Window found = 0;
  // Only direct children of the root are searched; no window manager is started here that would
  // move the program's window into a frame.
  if (XQueryTree(x, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes{};
    // A window can vanish between the query and these calls. They then return 0, provided
    // IgnoreXErrors is installed; Xlib's default handler would end the process.
    if (XFetchName(x, children[i], &name) != 0 && name != nullptr) {
      if (std::strcmp(name, "korvane appgen") == 0 &&
          XGetWindowAttributes(x, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// X errors on a window that went away are expected; they must not end the tests.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void SavePicture(const Picture& picture, const std::string& path) {
  WritePng(PngPicture{picture.width, picture.height, picture.pixels, false}, path);
}

VirtualDisplay::VirtualDisplay(int width, int height) {
  // Xvfb picks a free display number and writes it to descriptor 3.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                  BaseEnvironment(), "", -1, -1, pipe_fds[1]);
  // The parent's write end must go before the read below: if Xvfb dies without writing, read()
  // sees end of file only once no writer is left.
  close(pipe_fds[1]);
  std::string number;
  char c = 0;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(pipe_fds[0]);
  if (number.empty())
    throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
  name_ = ":" + number;
  x_ = XOpenDisplay(name_.c_str());
  if (x_ == nullptr) throw std::runtime_error("cannot open the virtual display " + name_);
  // The handler belongs to the whole process, not to this connection, and stays in place after
  // Stop().
  XSetErrorHandler(IgnoreXErrors);
}

VirtualDisplay::~VirtualDisplay() {
  Stop();
}

void VirtualDisplay::Stop() {
  // Our own connection first: Xlib ends a process whose server went away.
  if (x_ != nullptr) XCloseDisplay(x_);
  // Clearing `x_` here and `server_` below lets the destructor run after an explicit Stop()
  // without closing or killing twice.
  x_ = nullptr;
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  server_ = -1;
}

// A bare name, which Wayland resolves against XDG_RUNTIME_DIR; the server and its clients must be
// given the same pair.
constexpr const char* kSeatlessSocket = "korvane-seatless";

SeatlessCompositor::SeatlessCompositor() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-xdg-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so `pattern` holds the real path afterwards. The
  // directory is accessible to its owner only, as a runtime directory should be.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  runtime_directory_ = pattern;
  std::vector<std::string> env = BaseEnvironment();
  env.push_back("XDG_RUNTIME_DIR=" + runtime_directory_);
  server_ = Spawn({"weston", "--backend=headless-backend.so", "--no-config",
                   std::string("--socket=") + kSeatlessSocket},
                  env, "", -1, -1);
  const auto end = Clock::now() + 10s;
  const std::string socket = runtime_directory_ + "/" + kSeatlessSocket;
  // The socket's appearance is the sign of readiness. If weston is absent or fails, the full ten
  // seconds pass and Ready() stays false; nothing is thrown.
  while (Clock::now() < end && !ready_) {
    ready_ = std::filesystem::exists(socket);
    if (!ready_) std::this_thread::sleep_for(20ms);
  }
}

SeatlessCompositor::~SeatlessCompositor() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(runtime_directory_, ignored);
}

std::vector<std::string> SeatlessCompositor::Environment() const {
  return {std::string("WAYLAND_DISPLAY=") + kSeatlessSocket,
          "XDG_RUNTIME_DIR=" + runtime_directory_};
}

WindowRun::WindowRun(VirtualDisplay& display, WindowRunOptions options) : display_(display) {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-window-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  // The log lies in the program's working directory, so it shows up in a listing of
  // WorkingDirectory() and is removed along with it.
  stderr_path_ = directory_ + "/.stderr";
  const int stderr_fd = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<std::string> env = BaseEnvironment();
  if (options.with_display) env.push_back("DISPLAY=" + display.Name());
  env.insert(env.end(), options.env.begin(), options.env.end());
  std::vector<std::string> argv{KORVANE_BINARY};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  pid_ = Spawn(argv, env, directory_, -1, stderr_fd);
  close(stderr_fd);
}

WindowRun::~WindowRun() {
  // Running() is false once the child has been reaped, so a pid the system may have reused is not
  // signalled.
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

bool WindowRun::WaitForWindow(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  // A program that exits early ends the wait at once instead of using up the timeout.
  while (Clock::now() < end && Running()) {
    window_ = FindProgramWindow(display_.X());
    if (window_ != 0) {
      // With no window manager to assign the focus, it is set here; the keys xdotool sends go to
      // the focused window.
      Xdotool({"windowfocus", "--sync", std::to_string(window_)});
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Blocks until xdotool has exited. The keys have been sent by then, but the program may not have
// handled them yet.
void WindowRun::Xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = BaseEnvironment();
  env.push_back("DISPLAY=" + display_.Name());
  const pid_t pid = Spawn(argv, env, "", -1, -1);
  waitpid(pid, nullptr, 0);
}

void WindowRun::Key(const std::string& keys) {
  Xdotool({"key", "--delay", "20", keys});
}

void WindowRun::Type(const std::string& utf8) {
  Xdotool({"type", "--delay", "20", utf8});
}

void WindowRun::Close() {
  Display* x = display_.X();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  // Format 32 selects the `data.l` array, whose items are C longs even where a long has 64 bits.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window_, False, NoEventMask, &event);
  // Xlib buffers requests, and nothing here waits for a reply that would push the event out.
  XFlush(x);
}

std::optional<Picture> WindowRun::Capture() const {
  Display* x = display_.X();
  XWindowAttributes attributes{};
  if (window_ == 0 || XGetWindowAttributes(x, window_, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  XImage* image = XGetImage(x, window_, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  Picture picture{attributes.width, attributes.height, {}};
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x_px = 0; x_px < picture.width; ++x_px) {
      // XGetPixel() deals with the image's byte order and row padding. The mask keeps the 24
      // colour bits, so unused high bits cannot make equal pictures differ. At width 1600, pixel
      // (5, 2) lands at index 2 * 1600 + 5 = 3205.
      picture.pixels[static_cast<std::size_t>(y * picture.width + x_px)] =
          static_cast<std::uint32_t>(XGetPixel(image, x_px, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return picture;
}

// Fetches a single pixel instead of the whole window. A position outside the window makes the
// request fail, which comes back as nothing.
std::optional<std::uint32_t> WindowRun::PixelAt(int x_px, int y) const {
  XImage* image = XGetImage(display_.X(), window_, x_px, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

bool WindowRun::Running() {
  if (exit_code_ || pid_ <= 0) return false;
  int status = 0;
  // waitpid() hands out a child's status only once, so it is kept in `exit_code_`, and later calls
  // return before reaching this line. With WNOHANG a child still running gives 0.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_code_ = ExitCodeOf(status);
    return false;
  }
  return true;
}

// Running() is asked before the clock, so a program that has already ended yields its code even
// with a zero timeout. Nothing is returned if it is still running at the end.
std::optional<int> WindowRun::WaitForExit(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  while (Running() && Clock::now() < end) std::this_thread::sleep_for(20ms);
  return exit_code_;
}

// Reads the file afresh on each call; while the program runs, this is what it has written so far.
std::string WindowRun::StandardError() const {
  std::ifstream in(stderr_path_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace korvane::e2e
