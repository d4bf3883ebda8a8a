// The module player on the emulated FM chip, rendered into buffers with no
// sound card: the built-in module, the timer's pace, looping, the fade and
// the stop, and that a written note sounds at concert pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/module_renderer.h"
#include "music/music.h"
#include "music_measure_support.h"
#include "score_compiler/score_compiler.h"

namespace korvane {
namespace {

constexpr int kRate = kMeasureRate;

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
  std::vector<double> Render(double seconds) { return RenderLeft(renderer, seconds, peak); }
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

TEST_F(MusicRendererTest, WrittenNotesSoundAtConcertPitch) {
  // A pure tone (no modulation) per note: every pitch class of one octave,
  // and the ends of the range, where the octave number changes.
  struct Case {
    const char* note;
    double hz;  // equal temperament, A-4 = 440 Hz
  };
  const std::vector<Case> cases = {
      {"C-4", 261.63}, {"C#4", 277.18}, {"D-4", 293.66}, {"D#4", 311.13}, {"E-4", 329.63},
      {"F-4", 349.23}, {"F#4", 369.99}, {"G-4", 392.00}, {"G#4", 415.30}, {"A-4", 440.00},
      {"A#4", 466.16}, {"B-4", 493.88}, {"C#1", 34.65},  {"A-1", 55.00},  {"C-2", 65.41},
      {"C-7", 2093.0}, {"B-7", 3951.1},
  };
  for (const Case& c : cases) {
    const auto module =
        OneVoiceModule(2, kSine, std::string(c.note) + " . . . . . . . . . . . . . . .", "p");
    ASSERT_TRUE(renderer.Start(module));
    Render(0.1);
    const auto tone = Render(1.5);  // within the first note
    EXPECT_NEAR(CentsFrom(tone, c.hz), 0, 15) << c.note << " at " << c.hz << " Hz";
    EXPECT_GT(Energy(tone, c.hz), 100 * Energy(tone, c.hz * 1.06)) << c.note;
  }
}

}  // namespace
}  // namespace korvane
