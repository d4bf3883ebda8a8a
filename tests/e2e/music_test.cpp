// The music of a whole run, captured from the real program through SDL's
// disk audio driver: silent until the intro starts it, playing through the
// run, faded after the last answer and ended with the wait. And a run with
// no audio device at all: silent, clean and successful.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

constexpr int kRate = 44100;  // the program opens 44100 Hz, 16 bits, stereo
using Clock = std::chrono::steady_clock;

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvane-music-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Presses Enter through the whole run: the intro, the menu (ANSI), the
// twelve answers. Returns the exit code; `last_growth` is when the audio
// capture last grew.
int RunWithEnter(PtyTerminal& term, const std::filesystem::path& capture,
                 Clock::time_point& last_growth, Clock::time_point& exited) {
  std::uintmax_t size = 0;
  last_growth = Clock::now();
  const auto deadline = Clock::now() + 180s;
  while (term.Running() && Clock::now() < deadline) {
    term.PressKey(VTERM_KEY_ENTER);
    for (int i = 0; i < 10 && term.Running(); ++i) {
      PtyTerminal::Sleep(40ms);
      std::error_code error;
      const auto now_size = std::filesystem::file_size(capture, error);
      if (!error && now_size != size) {
        size = now_size;
        last_growth = Clock::now();
      }
    }
  }
  const int code = term.WaitForExitCode(10s);
  exited = Clock::now();
  return code;
}

std::vector<double> ReadLeftChannel(const std::filesystem::path& capture) {
  std::ifstream in(capture, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<double> left(bytes.size() / 4);
  for (std::size_t i = 0; i < left.size(); ++i) {
    const auto low = static_cast<std::uint8_t>(bytes[4 * i]);
    const auto high = static_cast<std::uint8_t>(bytes[4 * i + 1]);
    left[i] = static_cast<std::int16_t>(low | (high << 8));
  }
  return left;
}

// RMS level in dB of full scale over [from, to) seconds; negative times
// count from the end.
double Decibels(const std::vector<double>& samples, double from, double to) {
  const double length = static_cast<double>(samples.size()) / kRate;
  if (from < 0) from += length;
  if (to <= 0) to += length;
  const auto first = static_cast<std::size_t>(std::max(0.0, from) * kRate);
  const auto last = std::min(samples.size(), static_cast<std::size_t>(to * kRate));
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) sum += samples[i] * samples[i];
  const double mean = last > first ? sum / static_cast<double>(last - first) : 0;
  return 10 * std::log10(std::max(mean, 1e-12) / (32768.0 * 32768.0));
}

TEST(MusicEndToEnd, IntroStartsTheMusicAndTheLastAnswerFadesAndEndsIt) {
  ScratchDirectory scratch;
  const auto capture = scratch.Path() / "audio.raw";
  RunOptions options;
  options.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()};
  const auto started = Clock::now();
  PtyTerminal term(options);
  Clock::time_point last_growth, exited;
  ASSERT_EQ(RunWithEnter(term, capture, last_growth, exited), 0) << term.ScreenText();
  EXPECT_EQ(term.StandardError(), "");

  const auto audio = ReadLeftChannel(capture);
  const double seconds = static_cast<double>(audio.size()) / kRate;
  ASSERT_GT(seconds, 30) << "a run plays for at least its four screen changes";

  // Silence while the screen fades out for the intro, then music from the
  // intro on: every second until the fade is loud.
  std::size_t onset = 0;
  while (onset < audio.size() && audio[onset] == 0) ++onset;
  const double start = static_cast<double>(onset) / kRate;
  EXPECT_GT(start, 2.0) << "music before the intro is drawn";
  EXPECT_LT(start, 6.0) << "no music with the intro";
  for (double t = start; t + 1 < seconds - 5.5; t += 1) {
    EXPECT_GT(Decibels(audio, t, t + 1), -40) << "quiet at " << t << " s";
  }

  // The capture ends when the music stops: 5 s after the fade began, which
  // took 63 ticks (3.5 s); the last second and a half hold it down.
  const double before = Decibels(audio, -7.5, -5.5);
  const double after = Decibels(audio, -1.2, -0.2);
  EXPECT_GT(before, -40);
  EXPECT_LE(after, before - 35) << "before the fade " << before << " dB, after " << after;

  // The device plays in real time from start-up to the stop, which comes
  // right before the file is written and the run ends. The disk driver
  // sleeps one whole buffer after filling each, so its clock runs slow by
  // the time the filling takes (some 5 %, more on a busy machine).
  const std::chrono::duration<double> run = exited - started;
  EXPECT_NEAR(seconds, run.count(), 0.1 * run.count());
  EXPECT_LT(exited - last_growth, 2s);
}

class MusicWithoutDevice : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicWithoutDevice, RunIsSilentCleanAndSuccessful) {
  // No sound server and no card, whether a driver is named or not.
  RunOptions options;
  options.env = {GetParam(), "PULSE_SERVER=unix:/nonexistent"};
  PtyTerminal term(options);
  Clock::time_point last_growth, exited;
  ASSERT_EQ(RunWithEnter(term, "/nonexistent", last_growth, exited), 0) << term.ScreenText();
  EXPECT_EQ(term.StandardError(), "");
  for (const char* stray : {"ALSA", "SDL", "audio", "rror"}) {
    EXPECT_EQ(term.Output().find(stray), std::string::npos)
        << "\"" << stray << "\" reached the screen\n"
        << term.ScreenText();
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicWithoutDevice,
                         ::testing::Values("SDL_AUDIODRIVER=dummy-nonexistent", "SDL_AUDIODRIVER"),
                         [](const auto& info) {
                           return std::string(info.param).find('=') != std::string::npos
                                      ? "MissingDriverNamed"
                                      : "NoDriverNamed";
                         });

// Over SSH the sound card is the server's: no device is opened there unless
// KORVANE_MUSIC=1 asks for it. The disk driver makes its file when a device
// opens, and the intro has the music playing before "smash enter" shows.
struct SshMusicCase {
  const char* name;
  std::vector<std::string> env;
  bool device_opened;
};

void PrintTo(const SshMusicCase& c, std::ostream* out) {
  *out << c.name;
}

class MusicOverSsh : public ::testing::TestWithParam<SshMusicCase> {};

TEST_P(MusicOverSsh, OpensTheSoundDeviceOnlyWhereSomeoneHearsIt) {
  const SshMusicCase& c = GetParam();
  ScratchDirectory scratch;
  const auto capture = scratch.Path() / "audio.raw";
  RunOptions options;
  options.env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.string()};
  options.env.insert(options.env.end(), c.env.begin(), c.env.end());
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText("smash enter", 30s)) << term.ScreenText();
  PtyTerminal::Sleep(1s);
  EXPECT_EQ(std::filesystem::exists(capture), c.device_opened);
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(30s), 255) << term.ScreenText();
  EXPECT_EQ(std::filesystem::exists(capture), c.device_opened);
  EXPECT_EQ(term.StandardError(), "");
}

constexpr const char* kSshConnection = "SSH_CONNECTION=192.0.2.7 50022 192.0.2.1 22";

INSTANTIATE_TEST_SUITE_P(
    Hosts, MusicOverSsh,
    ::testing::Values(SshMusicCase{"AtATerminalOfOnesOwn", {}, true},
                      SshMusicCase{"OverSsh", {kSshConnection}, false},
                      SshMusicCase{"OverSshAskedFor", {kSshConnection, "KORVANE_MUSIC=1"}, true},
                      SshMusicCase{
                          "OverSshNotAskedFor", {kSshConnection, "KORVANE_MUSIC=0"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::e2e
