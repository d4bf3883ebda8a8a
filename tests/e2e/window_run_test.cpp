// The real program in its window on a virtual X display: a whole run typed
// through the X server, each screen compared pixel for pixel with the cells
// the same run shows on the headless device, painted here through the VGA
// font; a fade as the window shows it; and the ways a window run ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "application/answers.h"
#include "console/console.h"
#include "console/program_exit.h"
#include "console/vga.h"
#include "harness/sample_answers.h"
#include "harness/window_run.h"
#include "headless/headless_device.h"
#include "menu/position_menu.h"
#include "program/sequence.h"
#include "text_mode/vga_font.h"

namespace korvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kPictureWidth = 80 * kCellWidth;
constexpr int kPictureHeight = 25 * kCellHeight;

// What the screen holds at one moment, taken from the headless run.
using Screen = StoredFrame;

// The headless device, keeping the screen as it stood whenever the program
// waited for a key, and the last one shown.
class RecordingDevice : public HeadlessDevice {
 public:
  void Present(const Frame& frame) override {
    HeadlessDevice::Present(frame);
    last_ = Screen(frame);
  }
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override {
    if (!deadline) key_waits_.push_back(last_);
    return HeadlessDevice::WaitForKey(deadline);
  }
  const std::vector<Screen>& KeyWaits() const { return key_waits_; }
  const Screen& Last() const { return last_; }

 private:
  Screen last_;
  std::vector<Screen> key_waits_;
};

// The run typed in both places: Enter on the intro; on the menu the
// keypad's Enter (ignored), Down and Enter (ASCII); then the twelve answers.

std::string Cp437Of(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8.compare(i, 2, "\xc3\xa9") == 0) {
      out.push_back('\x82');
      ++i;
    } else {
      out.push_back(utf8[i]);
    }
  }
  return out;
}

struct Reference {
  Screen intro, title, filled_form, last;
  std::string file;  // the application file's bytes
};

// The run typed in both places: Enter on the intro; on the menu the
// keypad's Enter (ignored), Down and Enter (ASCII); then the twelve answers.
// This is it on the headless device: every key is typed only when the
// program waits for one, so each wait shows its screen complete.
Reference RunHeadless() {
  const auto previous = std::filesystem::current_path();
  const auto directory = std::filesystem::temp_directory_path() / "korvane-window-reference";
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  std::filesystem::current_path(directory);
  ApplicationAnswers = {};
  Position = 0;
  MenuState = 0;
  Reference reference;
  RecordingDevice device;
  {
    ConsoleSession session(device);
    TimeMs at = 0;
    auto type = [&](KeyEvent key) { device.Type(key, at += 10'000'000); };
    type({0x1C, 13});
    type({0xE0, 13});
    type({0x50, 0xE0});
    type({0x1C, 13});
    for (std::string_view answer : kSampleAnswers) {
      for (char c : Cp437Of(answer)) type({0, static_cast<std::uint8_t>(c)});
      type({0x1C, 13});
    }
    try {
      RunProgramSequence();
    } catch (const ProgramExit&) {
    }
  }
  const auto& waits = device.KeyWaits();
  reference.intro = waits.at(0);
  reference.title = waits.at(1);
  reference.filled_form = waits.at(waits.size() - 1);
  reference.last = device.Last();
  std::ifstream in(directory / "ZA-kvapp.app", std::ios::binary);
  reference.file = std::string(std::istreambuf_iterator<char>(in), {});
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
  return reference;
}

std::uint32_t Rgb(const DacColor& c) {
  auto widen = [](std::uint8_t v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); };
  return (widen(c.r) << 16) | (widen(c.g) << 8) | widen(c.b);
}

// The window as the VGA shows `screen`: each cell's glyph nine pixels wide
// (the line-drawing codes repeat their eighth column), colours from the DAC
// through the attribute palette, the underline cursor on scan lines 13-14
// when lit; scaled by the whole multiple that fits, centred on black.
Picture Paint(const Screen& screen, bool cursor_lit, int width, int height) {
  Picture picture{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
  const int scale = std::max(1, std::min(width / kPictureWidth, height / kPictureHeight));
  const int left = (width - kPictureWidth * scale) / 2;
  const int top = (height - kPictureHeight * scale) / 2;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const int column = x / kCellWidth, line = y % kCellHeight, row = y / kCellHeight;
      const Cell& cell = screen.cells[static_cast<std::size_t>(row * 80 + column)];
      const std::uint8_t bits = VgaFont()[cell.ch][static_cast<std::size_t>(line)];
      const int px = x % kCellWidth;
      bool lit = px < 8 ? ((bits >> (7 - px)) & 1) != 0
                        : (cell.ch >= 0xC0 && cell.ch <= 0xDF && (bits & 1) != 0);
      if (screen.cursor_visible && cursor_lit && column + 1 == screen.cursor_column &&
          row + 1 == screen.cursor_row && (line == 13 || line == 14)) {
        lit = true;
      }
      const std::uint8_t colour = lit ? (cell.attr & 0x0F) : ((cell.attr >> 4) & 0x07);
      const std::uint32_t rgb = Rgb(screen.dac[screen.palette[colour]]);
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          picture.pixels[static_cast<std::size_t>((top + y * scale + dy) * width + left +
                                                  x * scale + dx)] = rgb;
        }
      }
    }
  }
  return picture;
}

std::string ShotsDirectory() {
  const char* wanted = std::getenv("KORVANE_WINDOW_SHOTS");
  return wanted != nullptr ? wanted : std::filesystem::temp_directory_path().string();
}

// Waits until the window shows exactly `screen` (with the cursor in either
// phase of its blink); on a timeout saves both pictures and says where.
// `cursor_seen` asks for the cursor's lit phase, which tells a shown
// cursor from a hidden one.
::testing::AssertionResult ShowsExactly(WindowRun& run, const Screen& screen,
                                        const std::string& name, bool cursor_seen = false) {
  const auto end = Clock::now() + 20s;
  std::optional<Picture> shot;
  Picture expected;
  while (Clock::now() < end) {
    shot = run.Capture();
    if (shot) {
      for (bool cursor_lit : {true, false}) {
        if (cursor_seen && !cursor_lit) continue;
        expected = Paint(screen, cursor_lit, shot->width, shot->height);
        if (*shot == expected) {
          if (std::getenv("KORVANE_WINDOW_SHOTS")) {
            SavePicture(*shot, ShotsDirectory() + "/window-" + name + ".png");
          }
          return ::testing::AssertionSuccess();
        }
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  if (!shot) return ::testing::AssertionFailure() << name << ": the window is gone";
  std::size_t differ = 0;
  for (std::size_t i = 0; i < shot->pixels.size(); ++i)
    differ += shot->pixels[i] != expected.pixels[i];
  const std::string base = ShotsDirectory() + "/window-" + name;
  SavePicture(*shot, base + "-shown.png");
  SavePicture(expected, base + "-expected.png");
  return ::testing::AssertionFailure()
         << name << ": " << differ << " of " << shot->pixels.size()
         << " pixels differ; pictures in " << base << "-{shown,expected}.png";
}

// Where a lit pixel of the glyph in cell (column, row) lands in the window.
std::pair<int, int> GlyphPixel(const Screen& screen, int column, int row, const Picture& window) {
  const int scale =
      std::max(1, std::min(window.width / kPictureWidth, window.height / kPictureHeight));
  const int left = (window.width - kPictureWidth * scale) / 2;
  const int top = (window.height - kPictureHeight * scale) / 2;
  const auto& glyph =
      VgaFont()[screen.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)].ch];
  for (int line = 0; line < kCellHeight; ++line) {
    for (int x = 0; x < 8; ++x) {
      if ((glyph[static_cast<std::size_t>(line)] >> (7 - x)) & 1) {
        return {left + ((column - 1) * kCellWidth + x) * scale,
                top + ((row - 1) * kCellHeight + line) * scale};
      }
    }
  }
  return {-1, -1};
}

// A lit pixel of the first cell of `screen` that shows a glyph in a colour.
std::pair<int, int> AnyGlyphPixel(const Screen& screen, const Picture& window) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      if (Rgb(screen.dac[screen.palette[cell.attr & 0x0F]]) == 0) continue;
      const auto at = GlyphPixel(screen, column, row, window);
      if (at.first >= 0) return at;
    }
  }
  return {0, 0};
}

// Every distinct colour of one pixel, in order, until `done` holds for it.
template <typename Done>
std::vector<std::uint32_t> SampleUntil(WindowRun& run, std::pair<int, int> at, Done done) {
  std::vector<std::uint32_t> seen;
  const auto end = Clock::now() + 20s;
  while (Clock::now() < end) {
    const auto pixel = run.PixelAt(at.first, at.second);
    if (pixel && (seen.empty() || seen.back() != *pixel)) seen.push_back(*pixel);
    if (!seen.empty() && done(seen.back())) break;
    std::this_thread::sleep_for(2ms);
  }
  return seen;
}

constexpr std::uint32_t kMagenta = 0xAA00AA;  // DAC (42, 0, 42)

TEST(WindowRun, AWholeRunShowsEveryScreenPixelForPixelAndKeepsTheLastOne) {
  const Reference reference = RunHeadless();
  ASSERT_FALSE(reference.file.empty());
  VirtualDisplay display;
  WindowRun run(display);
  ASSERT_TRUE(run.WaitForWindow(10s)) << run.StandardError();

  // The intro fades in: a magenta glyph pixel rises from black in steps to
  // exactly the DAC's magenta.
  const auto first = run.Capture();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 1440) << "twice the text mode fits the 1600 x 1000 screen";
  EXPECT_EQ(first->height, 800);
  const auto at = GlyphPixel(reference.intro, 17, 18, *first);
  ASSERT_EQ(reference.intro.cells[17 * 80 + 16].attr & 0x0F, 5) << "the cell is magenta";
  const auto rising = SampleUntil(run, at, [](std::uint32_t c) { return c == kMagenta; });
  ASSERT_FALSE(rising.empty());
  EXPECT_EQ(rising.back(), kMagenta);
  EXPECT_GE(rising.size(), 30u) << "the colour jumped instead of fading";
  for (std::size_t i = 1; i < rising.size(); ++i) {
    EXPECT_GT(rising[i] >> 16, rising[i - 1] >> 16) << "step " << i;
    EXPECT_EQ(rising[i] >> 16, rising[i] & 0xFF) << "step " << i;
    EXPECT_EQ((rising[i] >> 8) & 0xFF, 0u) << "step " << i;
  }
  EXPECT_TRUE(ShowsExactly(run, reference.intro, "intro"));

  // Enter: the intro fades out to black over the full fade before the title
  // is drawn.
  const auto enter = Clock::now();
  run.Key("Return");
  const auto falling = SampleUntil(run, at, [](std::uint32_t c) { return c == 0; });
  ASSERT_FALSE(falling.empty());
  EXPECT_EQ(falling.back(), 0u);
  EXPECT_GE(falling.size(), 30u) << "the colour jumped instead of fading";
  const auto title_pixel = AnyGlyphPixel(reference.title, *first);
  SampleUntil(run, title_pixel, [](std::uint32_t c) { return c != 0; });
  EXPECT_GE(Clock::now() - enter, 3750ms);
  EXPECT_TRUE(ShowsExactly(run, reference.title, "title"));

  run.Key("KP_Enter");
  run.Key("Down");
  run.Key("Return");
  for (std::size_t i = 0; i < kSampleAnswers.size(); ++i) {
    run.Type(std::string(kSampleAnswers[i]));
    if (i + 1 < kSampleAnswers.size()) run.Key("Return");
  }
  EXPECT_TRUE(ShowsExactly(run, reference.filled_form, "form"));
  run.Key("Return");
  // The cursor comes back once the file is written.
  ASSERT_TRUE(reference.last.cursor_visible);
  EXPECT_TRUE(ShowsExactly(run, reference.last, "last", true));

  // The run is over but the window stays, until a key is pressed.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(run.Running());
  run.Key("space");
  EXPECT_EQ(run.WaitForExit(5s), 0) << run.StandardError();
  std::ifstream in(run.WorkingDirectory() + "/ZA-kvapp.app", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), reference.file);
}

TEST(WindowRun, ClosingTheWindowEndsTheRunAtOnceAsCtrlBreakDoes) {
  VirtualDisplay display;
  WindowRun run(display);
  ASSERT_TRUE(run.WaitForWindow(10s)) << run.StandardError();
  std::this_thread::sleep_for(1s);  // in the middle of the intro's fade-in
  const auto closed = Clock::now();
  run.Close();
  EXPECT_EQ(run.WaitForExit(3s), 255);
  EXPECT_LT(Clock::now() - closed, 2s);
}

TEST(WindowRun, CtrlCEndsTheRunAndTheWindowStaysUntilAKey) {
  VirtualDisplay display;
  WindowRun run(display);
  ASSERT_TRUE(run.WaitForWindow(10s)) << run.StandardError();
  run.Key("ctrl+c");  // typed ahead: noticed at the intro's key read
  std::this_thread::sleep_for(6s);
  EXPECT_TRUE(run.Running()) << "the last screen stays on display";
  run.Key("Escape");
  EXPECT_EQ(run.WaitForExit(5s), 255);
}

// Where no display shows the window to someone at a keyboard, the program
// refuses at once with one line, instead of running unseen or crashing.
struct WindowRefusalCase {
  const char* name;
  std::vector<std::string> env;  // beside SDL_AUDIODRIVER=dummy; no DISPLAY
  bool seatless_compositor = false;
};

void PrintTo(const WindowRefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowRefusal : public ::testing::TestWithParam<WindowRefusalCase> {};

TEST_P(WindowRefusal, ExitsWith1AndOneLine) {
  const WindowRefusalCase& c = GetParam();
  VirtualDisplay display;
  std::optional<SeatlessCompositor> compositor;
  std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
  env.insert(env.end(), c.env.begin(), c.env.end());
  if (c.seatless_compositor) {
    compositor.emplace();
    ASSERT_TRUE(compositor->Ready()) << "weston did not start";
    const auto more = compositor->Environment();
    env.insert(env.end(), more.begin(), more.end());
  }
  WindowRun run(display, {.args = {"--window"}, .env = env, .with_display = false});
  EXPECT_EQ(run.WaitForExit(10s), 1) << run.StandardError();
  const std::string error = run.StandardError();
  EXPECT_EQ(error.find("korvane-appgen: cannot open a window"), 0u) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WindowRefusal,
    ::testing::Values(
        WindowRefusalCase{"NoDisplay", {}}, WindowRefusalCase{"DeadXDisplay", {"DISPLAY=:9997"}},
        WindowRefusalCase{"BogusWaylandDisplay",
                          {"WAYLAND_DISPLAY=korvane-no-such-display", "XDG_RUNTIME_DIR=/tmp"}},
        WindowRefusalCase{"OffscreenDriver", {"DISPLAY=:9997", "SDL_VIDEODRIVER=offscreen"}},
        WindowRefusalCase{"SeatlessWayland", {}, true},
        WindowRefusalCase{"SeatlessWaylandAskedFor", {"SDL_VIDEODRIVER=wayland"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The run is over and its last screen held when the X server goes away (the
// session ends): the process ends with the run's own code.
TEST(WindowRun, TheDisplayGoingAwayAtTheLastScreenKeepsTheRunsCode) {
  VirtualDisplay display;
  WindowRun run(display);
  ASSERT_TRUE(run.WaitForWindow(10s)) << run.StandardError();
  run.Key("ctrl+c");  // the run ends with 255 at the intro's key read
  std::this_thread::sleep_for(6s);
  ASSERT_TRUE(run.Running()) << "the last screen stays on display";
  display.Stop();
  EXPECT_EQ(run.WaitForExit(5s), 255) << run.StandardError();
}

}  // namespace
}  // namespace korvane::e2e
