// The module player on the emulated FM chip, rendered into buffers with no
// sound card: the built-in module, the timer's pace, looping, the fade and
// the stop, and that a written note sounds at its pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "music/module_renderer.h"
#include "music/music.h"
#include "score_compiler/score_compiler.h"

namespace korvane {
namespace {

constexpr int kRate = 44100;

// A module of one pattern on channel 1, played by instrument 0.
std::vector<std::uint8_t> OneVoiceModule(int speed, const std::string& operators,
                                         const std::string& track, const std::string& orders) {
  return score::CompileScore("speed " + std::to_string(speed) + "\ninstrument 0 voice\n" +
                             operators + "\nend\ntrack t\n" + track +
                             "\nend\npattern p\n  1 t\nend\norder " + orders + "\n");
}

constexpr const char* kSoftTone = "modulator 01 20 F2 24 00\ncarrier 21 00 F2 24 00";
// No modulation: a pure tone.
constexpr const char* kSine = "modulator 01 3F F0 00 00\ncarrier 21 00 F0 00 00";

class MusicRendererTest : public ::testing::Test {
 protected:
  // Renders `seconds` of audio; returns the left channel (the chip's two
  // outputs differ only by its inner timing).
  std::vector<double> Render(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> stereo(frames * 2);
    renderer.Render(stereo.data(), frames);
    std::vector<double> left(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      left[i] = stereo[2 * i];
      peak = std::max({peak, std::abs(left[i]), std::abs(double(stereo[2 * i + 1]))});
    }
    return left;
  }
  static double Decibels(const std::vector<double>& samples) {
    double sum = 0;
    for (const double sample : samples) sum += sample * sample;
    return 10 * std::log10(std::max(sum / samples.size(), 1e-12) / (32768.0 * 32768.0));
  }
  void RenderTicks(int ticks) {
    std::vector<std::int16_t> frame(2);
    const std::uint64_t target = renderer.Ticks() + ticks;
    // A tick falls on the first frame rendered after it is due.
    while (renderer.Ticks() < target) renderer.Render(frame.data(), 1);
  }

  ModuleRenderer renderer{kRate};
  double peak = 0;
};

TEST_F(MusicRendererTest, PlayerTicksAtTheTimersRate) {
  ASSERT_TRUE(renderer.Start(BuiltInModule()));
  // 18.2 ticks a second: 91 in five seconds, the first at once, however the
  // audio is cut into buffers.
  std::vector<std::int16_t> buffer(2 * 777);
  std::size_t left = 5 * kRate;
  while (left > 0) {
    const std::size_t count = std::min<std::size_t>(left, 777);
    renderer.Render(buffer.data(), count);
    left -= count;
  }
  EXPECT_EQ(renderer.Ticks(), 91u);
  Render(5.0);
  EXPECT_EQ(renderer.Ticks(), 182u);
}

TEST_F(MusicRendererTest, BuiltInModulePlaysAHalfMinuteLoopWithoutClipping) {
  ASSERT_TRUE(renderer.Start(BuiltInModule()));
  EXPECT_TRUE(renderer.Playing());
  // Second by second: never silent, never at the limits.
  int seconds = 0;
  while (renderer.Loops() == 0 && seconds < 600) {
    EXPECT_GT(Decibels(Render(1.0)), -35) << "second " << seconds;
    ++seconds;
  }
  EXPECT_EQ(renderer.Loops(), 1u);
  EXPECT_GE(seconds, 30);
  // It goes on from the start.
  EXPECT_GT(Decibels(Render(3.0)), -35);
  EXPECT_LT(peak, 32000);
}

TEST_F(MusicRendererTest, ModuleStartsOverWhenItEnds) {
  // Two patterns at 2 ticks a row: 256 ticks to the end, then again.
  const auto module = OneVoiceModule(2, kSoftTone, "A-4 . . .", "p p");
  ASSERT_TRUE(renderer.Start(module));
  RenderTicks(256);
  EXPECT_EQ(renderer.Loops(), 0u);
  RenderTicks(1);
  EXPECT_EQ(renderer.Loops(), 1u);
  RenderTicks(256);
  EXPECT_EQ(renderer.Loops(), 2u);
  EXPECT_GT(Decibels(Render(1.0)), -40);
}

TEST_F(MusicRendererTest, FadeLowersTheLevelBy40DecibelsAndHoldsIt) {
  ASSERT_TRUE(renderer.Start(BuiltInModule()));
  Render(20.0);
  const double before = Decibels(Render(3.0));
  renderer.Fade();
  for (int tick = 1; tick <= ModuleRenderer::kFadeTicks; ++tick) {
    RenderTicks(1);
    ASSERT_EQ(renderer.Attenuation(), tick) << "one step a tick";
  }
  const std::uint64_t ticks = renderer.Ticks();
  // Held while the music plays on.
  for (int second = 0; second < 8; ++second) {
    const double after = Decibels(Render(1.0));
    EXPECT_LE(after, before - 40) << "second " << second << " after the fade";
    EXPECT_GT(after, -120) << "the music plays on";
    EXPECT_EQ(renderer.Attenuation(), ModuleRenderer::kFadeTicks);
  }
  EXPECT_GT(renderer.Ticks(), ticks);
  EXPECT_TRUE(renderer.Playing());
}

TEST_F(MusicRendererTest, FadeOutlivesTheModuleStartingOver) {
  // One pattern at one tick a row: the module starts over every 64 ticks.
  const auto module = OneVoiceModule(1, kSoftTone, "A-4 . . . C-5 . . .", "p");
  ASSERT_TRUE(renderer.Start(module));
  const double before = Decibels(Render(2.0));
  renderer.Fade();
  RenderTicks(ModuleRenderer::kFadeTicks);
  for (int second = 0; second < 8; ++second) {
    EXPECT_LE(Decibels(Render(1.0)), before - 40) << "second " << second;
  }
  EXPECT_GE(renderer.Loops(), 3u);
  EXPECT_EQ(renderer.Attenuation(), ModuleRenderer::kFadeTicks);
}

TEST_F(MusicRendererTest, StopGivesExactSilenceAtOnce) {
  ASSERT_TRUE(renderer.Start(BuiltInModule()));
  Render(15.3);
  renderer.Stop();
  EXPECT_FALSE(renderer.Playing());
  const auto after = Render(2.0);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](double s) { return s == 0; }));
  // And it starts again from the beginning, unfaded.
  renderer.Fade();
  ASSERT_TRUE(renderer.Start(BuiltInModule()));
  EXPECT_EQ(renderer.Attenuation(), 0);
  EXPECT_GT(Decibels(Render(2.0)), -35);
}

TEST_F(MusicRendererTest, RefusedModulesStaySilent) {
  std::vector<std::uint8_t> module(BuiltInModule().begin(), BuiltInModule().end());
  const std::vector<std::vector<std::uint8_t>> refused = {
      {},
      std::vector<std::uint8_t>(2738, 0),
      std::vector<std::uint8_t>(59189, 0),
  };
  for (const auto& bytes : refused) {
    EXPECT_FALSE(renderer.Start(bytes)) << bytes.size() << " bytes";
    const auto out = Render(0.5);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double s) { return s == 0; }));
  }
}

// The energy of one frequency in the samples (Goertzel, Hann window).
double Energy(const std::vector<double>& samples, double frequency) {
  const double w = 2 * std::numbers::pi * frequency / kRate;
  const double n = static_cast<double>(samples.size());
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
    const double s0 = samples[i] * hann + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST_F(MusicRendererTest, WrittenNotesSoundAtTheirPitch) {
  // A pure tone (no modulation) per note; the chip's frequency is
  // number × 49716 / 2^(20 - octave) with the player's number for the note.
  struct Case {
    const char* note;
    int number;
    int octave;
  };
  const std::vector<Case> cases = {
      {"C-4", 363, 4}, {"A-4", 611, 4}, {"A-1", 611, 1},
      {"E-5", 458, 5}, {"G#3", 577, 3}, {"B-6", 686, 6},
  };
  for (const Case& c : cases) {
    const auto module =
        OneVoiceModule(2, kSine, std::string(c.note) + " . . . . . . . . . . . . . . .", "p");
    ASSERT_TRUE(renderer.Start(module));
    Render(0.1);
    const auto tone = Render(1.5);  // within the first note
    const double hz = c.number * 49716.0 / (1 << (20 - c.octave));
    const double at = Energy(tone, hz);
    EXPECT_GT(at, 100 * Energy(tone, hz * 1.06)) << c.note << " at " << hz << " Hz";
    EXPECT_GT(at, 100 * Energy(tone, hz / 1.06)) << c.note << " at " << hz << " Hz";
  }
}

}  // namespace
}  // namespace korvane
