// Measuring rendered music: levels, the energy at one frequency, and the
// pitch of a held tone, on the left channel of the renderer's output.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "music/module_renderer.h"

namespace korvane {

inline constexpr int kMeasureRate = 44100;

// Renders `seconds` and returns the left channel (the chip's two outputs
// differ only by its inner timing); raises `peak` to the largest sample of
// either channel.
inline std::vector<double> RenderLeft(ModuleRenderer& renderer, double seconds, double& peak) {
  const auto frames = static_cast<std::size_t>(seconds * renderer.SampleRate());
  std::vector<std::int16_t> stereo(frames * 2);
  renderer.Render(stereo.data(), frames);
  std::vector<double> left(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    left[i] = stereo[2 * i];
    peak = std::max({peak, std::abs(left[i]), std::abs(double(stereo[2 * i + 1]))});
  }
  return left;
}

inline double Decibels(const std::vector<double>& samples) {
  double sum = 0;
  for (const double sample : samples) sum += sample * sample;
  return 10 * std::log10(std::max(sum / double(samples.size()), 1e-12) / (32768.0 * 32768.0));
}

// The energy of one frequency in the samples (Goertzel, Hann window).
inline double Energy(const std::vector<double>& samples, double frequency) {
  const double w = 2 * std::numbers::pi * frequency / kMeasureRate;
  const double n = static_cast<double>(samples.size());
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / n);
    const double s0 = samples[i] * hann + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

// The share of the samples' energy at `from_hz` and above, from a spectrum
// taken every 25 Hz up to 11 kHz.
inline double ShareAbove(const std::vector<double>& samples, double from_hz) {
  double above = 0, all = 0;
  for (double hz = 25; hz <= 11000; hz += 25) {
    const double energy = Energy(samples, hz);
    all += energy;
    if (hz >= from_hz) above += energy;
  }
  return all > 0 ? above / all : 0;
}

// Where a held tone near `written_hz` really is, in cents from it: the
// strongest frequency within a semitone either side, searched in half cents.
// A window of a second or more resolves a bass note to well under a cent.
inline double CentsFrom(const std::vector<double>& samples, double written_hz) {
  double best_cents = 0;
  double best_energy = -1;
  for (double cents = -100; cents <= 100; cents += 0.5) {
    const double energy = Energy(samples, written_hz * std::exp2(cents / 1200));
    if (energy > best_energy) {
      best_energy = energy;
      best_cents = cents;
    }
  }
  return best_cents;
}

}  // namespace korvane
