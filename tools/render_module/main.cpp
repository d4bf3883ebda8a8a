// The musician's listening aid: renders a module through the program's own
// player into a WAV file and prints its levels second by second.
//   render_module <module.hsc> <out.wav> [seconds] [solo channel 1..9]
// A solo keeps the notes of one channel and empties the others.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "music/module_renderer.h"

namespace {

constexpr int kRate = 44100;
constexpr std::size_t kHeader = 1536 + 51;

void KeepChannel(std::vector<std::uint8_t>& module, int solo) {
  for (std::size_t cell = 0; kHeader + cell * 2 + 1 < module.size(); ++cell) {
    const int channel = static_cast<int>(cell % 9) + 1;
    // Row 0's speed effect sits in some channel; keep every effect byte.
    if (channel != solo && module[kHeader + cell * 2] != 0x80) {
      module[kHeader + cell * 2] = 0;
    }
  }
}

void Put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  Put(out, 36 + data, 4);
  out.write("WAVEfmt ", 8);
  Put(out, 16, 4);
  Put(out, 1, 2);
  Put(out, 2, 2);
  Put(out, kRate, 4);
  Put(out, kRate * 4, 4);
  Put(out, 4, 2);
  Put(out, 16, 2);
  out.write("data", 4);
  Put(out, data, 4);
  for (const std::int16_t sample : samples) Put(out, static_cast<std::uint16_t>(sample), 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: render_module <module.hsc> <out.wav> [seconds] [solo]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in), {}};
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 80;
  if (argc > 4) KeepChannel(module, std::atoi(argv[4]));

  korvane::ModuleRenderer renderer(kRate);
  if (!renderer.Start(module)) {
    std::cerr << argv[1] << ": the player refuses this module\n";
    return 1;
  }
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * kRate * 2);
  renderer.Render(samples.data(), samples.size() / 2);
  WriteWav(argv[2], samples);

  long clipped = 0;
  int overall_peak = 0;
  for (int second = 0; second < seconds; ++second) {
    int peak = 0;
    double sum = 0;
    for (int i = 0; i < kRate * 2; ++i) {
      const int sample = samples[static_cast<std::size_t>(second) * kRate * 2 + i];
      peak = std::max(peak, std::abs(sample));
      sum += double(sample) * sample;
      if (sample >= 32767 || sample <= -32768) ++clipped;
    }
    overall_peak = std::max(overall_peak, peak);
    const double rms = std::sqrt(sum / (kRate * 2));
    std::printf("%3d s  peak %5d  rms %7.1f  %6.1f dBFS\n", second, peak, rms,
                20 * std::log10(std::max(rms, 1e-9) / 32768));
  }
  std::printf("peak %d, clipped samples %ld, loops %llu\n", overall_peak, clipped,
              static_cast<unsigned long long>(renderer.Loops()));
  return 0;
}
