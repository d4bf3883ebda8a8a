// The built-in theme as it ships, rendered through the real player on the
// emulated FM chip and measured: its loop, its headroom, its tuning, its
// fade; and the listening aid's solos, which the voice levels come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/module_renderer.h"
#include "music/music.h"
#include "music_measure_support.h"
#include "render_module/module_solo.h"
#include "score_compiler/score_compiler.h"

namespace korvane {
namespace {

constexpr int kRate = kMeasureRate;
// A row is 3 ticks of the 18.2 Hz timer; the chorus starts after three
// patterns of 64 rows.
constexpr double kRow = 3 * 5.0 / 91;
constexpr double kChorus = 3 * 64 * kRow;
// The loudest sample allowed: 1 dB below full scale.
const double kHeadroomPeak = 32768 * std::pow(10.0, -1.0 / 20);

std::vector<std::uint8_t> Theme() {
  return {BuiltInModule().begin(), BuiltInModule().end()};
}

std::vector<std::uint8_t> Solo(int channel) {
  auto module = Theme();
  score::SoloChannel(module, channel);
  return module;
}

// A run with typing takes about two minutes: it hears the module start over
// once at most, never the same stretch twice.
TEST(MusicThemeTest, LoopsAfterTwoToTwoAndAHalfMinutesWithHeadroomAndNoClipping) {
  ModuleRenderer renderer(kRate);
  ASSERT_TRUE(renderer.Start(BuiltInModule()));
  double peak = 0;
  double seconds = 0;
  double quietest = 0;
  // In tenths of a second, to find where the module starts over.
  while (renderer.Loops() == 0 && seconds < 180) {
    const auto tenth = RenderLeft(renderer, 0.1, peak);
    quietest = std::min(quietest, Decibels(tenth));
    seconds += 0.1;
  }
  EXPECT_EQ(renderer.Loops(), 1u);
  EXPECT_GE(seconds, 120);
  EXPECT_LE(seconds, 150);
  EXPECT_LE(peak, kHeadroomPeak) << "peak " << 20 * std::log10(peak / 32768) << " dBFS";
  EXPECT_GT(quietest, -45) << "no gap in the music";
}

TEST(MusicThemeTest, HeldNotesSoundWithin15CentsOfTheirWrittenPitch) {
  // Notes the score holds long enough to measure, low to high, each heard
  // in its voice's solo.
  struct Case {
    const char* note;
    int channel;
    double from_s, to_s;
    double written_hz;
  };
  const std::vector<Case> cases = {
      {"bass A-1, intro bar 1", 1, 0.15, 2.0, 55.0},
      {"pad A-3, intro bar 1", 2, 0.6, 2.5, 220.0},
      {"lead E-6, chorus bar 2", 5, 34.35, 35.2, 1318.51},
  };
  for (const Case& c : cases) {
    ModuleRenderer renderer(kRate);
    ASSERT_TRUE(renderer.Start(Solo(c.channel)));
    double peak = 0;
    RenderLeft(renderer, c.from_s, peak);
    const auto held = RenderLeft(renderer, c.to_s - c.from_s, peak);
    const double cents = CentsFrom(held, c.written_hz);
    EXPECT_NEAR(cents, 0, 15) << c.note;
    // The note is really there: its pitch stands well above a semitone off.
    const double hz = c.written_hz * std::exp2(cents / 1200);
    EXPECT_GT(Energy(held, hz), 30 * Energy(held, hz * 1.06)) << c.note;
  }
}

TEST(MusicThemeTest, FadeTakesTheChorusDown40Decibels) {
  // The same seconds of the chorus, played on and faded from its start.
  ModuleRenderer plain(kRate);
  ModuleRenderer faded(kRate);
  ASSERT_TRUE(plain.Start(BuiltInModule()));
  ASSERT_TRUE(faded.Start(BuiltInModule()));
  double peak = 0;
  RenderLeft(plain, kChorus + 3.5, peak);
  RenderLeft(faded, kChorus, peak);
  faded.Fade();
  RenderLeft(faded, 3.5, peak);  // the 63 steps take 3.46 s
  for (int second = 0; second < 6; ++second) {
    const double level = Decibels(RenderLeft(plain, 1.0, peak));
    const double after = Decibels(RenderLeft(faded, 1.0, peak));
    EXPECT_GT(level, -30) << "second " << second;
    EXPECT_LE(after, level - 40) << "second " << second << " of the faded chorus";
  }
}

TEST(MusicThemeTest, EveryVoiceSoundsInItsSolo) {
  for (int channel = 1; channel <= 9; ++channel) {
    ModuleRenderer solo(kRate);
    ASSERT_TRUE(solo.Start(Solo(channel)));
    double peak = 0;
    RenderLeft(solo, 10.55, peak);  // past the intro
    EXPECT_GT(Decibels(RenderLeft(solo, 10.55, peak)), -50) << "channel " << channel;
  }
}

// The samples from `from_s` to `to_s` seconds into `samples`.
std::vector<double> Slice(const std::vector<double>& samples, double from_s, double to_s) {
  return {samples.begin() + static_cast<std::ptrdiff_t>(from_s * kRate),
          samples.begin() + static_cast<std::ptrdiff_t>(to_s * kRate)};
}

TEST(MusicThemeTest, ChorusKicksFallWhileTheBassRestsAndTheSnareIsMostlyNoise) {
  // The chorus's first bar, each voice on its own: a kick on every beat,
  // the bass on the off-beats, the snare on 2 and 4.
  const auto bar = [](int channel) {
    ModuleRenderer solo(kRate);
    EXPECT_TRUE(solo.Start(Solo(channel)));
    double peak = 0;
    RenderLeft(solo, kChorus, peak);
    return RenderLeft(solo, 16 * kRow, peak);
  };
  const auto kick = bar(7);
  const auto bass = bar(1);
  const auto snare = bar(8);
  constexpr double kTick = kRow / 3;
  for (int beat = 0; beat < 4; ++beat) {
    const double hit = 4 * beat * kRow;
    // D3 (147 Hz) on the strike's first tick, A1 (55 Hz) from its fourth.
    const auto strike = Slice(kick, hit + 0.005, hit + kTick);
    EXPECT_GT(Energy(strike, 146.8), 100 * Energy(strike, 55)) << "beat " << beat + 1;
    const auto body = Slice(kick, hit + 3 * kTick + 0.005, hit + 7 * kTick);
    EXPECT_GT(Energy(body, 55), 10 * Energy(body, 146.8)) << "beat " << beat + 1;
    // No bass under the kick's two rows to beat against it.
    EXPECT_LT(Decibels(Slice(bass, hit, hit + 2 * kRow - 0.005)), -70) << "beat " << beat + 1;
  }
  EXPECT_GT(Decibels(bass), -40);
  for (const double backbeat : {4 * kRow, 12 * kRow}) {
    EXPECT_GT(ShareAbove(Slice(snare, backbeat, backbeat + 0.2), 2000), 0.5)
        << "the snare at " << backbeat << " s into the bar";
  }
}

// Two voices: channel 1 plays, channel 2 plays too, bends and sets levels.
std::vector<std::uint8_t> TwoVoices(bool with_second) {
  const std::string second = with_second ? "  2 other\n" : "";
  return score::CompileScore(
      "speed 2\n"
      "instrument 0 one\n  modulator 01 20 F2 24 00\n  carrier 21 00 F2 24 00\nend\n"
      "instrument 1 two\n  modulator 01 10 F2 24 00\n  carrier 21 00 F2 24 00\nend\n"
      "track tune\n  A-3 . . . C-4 . . . E-4 . . . off . . .\nend\n"
      "track other\n  .:24 .:C0 .:2F . E-5 .:1F i0 .\nend\n"
      "pattern p\n  1 tune\n" +
      second + "end\norder p p\n");
}

TEST(MusicThemeTest, SoloLeavesNothingOfTheOtherChannels) {
  // A slide on a channel that has not played yet keys it on at a wild
  // pitch, so a solo that keeps the others' effects is not one.
  auto solo = TwoVoices(true);
  score::SoloChannel(solo, 1);
  ModuleRenderer soloed(kRate);
  ModuleRenderer alone(kRate);
  ASSERT_TRUE(soloed.Start(solo));
  ASSERT_TRUE(alone.Start(TwoVoices(false)));
  double peak = 0;
  const auto heard = RenderLeft(soloed, 8.0, peak);
  EXPECT_EQ(heard, RenderLeft(alone, 8.0, peak));
  EXPECT_GT(Decibels(heard), -40);
}

}  // namespace
}  // namespace korvane
