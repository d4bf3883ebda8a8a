// The musician's listening aid: renders a module through the program's own
// player into a WAV file and prints its levels second by second, or prints
// the level of every voice heard on its own.
//   render_module <module.hsc> <out.wav> [seconds] [solo channel 1..9]
//   render_module --levels <module.hsc> [seconds]
// A solo keeps one channel and silences the other eight completely (see
// SoloChannel). Without seconds, one loop of the module is rendered.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "music/module_renderer.h"
#include "render_module/module_solo.h"

namespace {

constexpr int kRate = 44100;
constexpr int kVoices = 9;
// Ends the rendering of a module that never reports a loop. It caps requested lengths too: 900
// seconds give 600.
constexpr int kLongestLoopSeconds = 600;

struct Levels {
  double rms_dbfs = 0;
  double loudest_second_dbfs = 0;
  double peak_dbfs = 0;
  long clipped = 0;
};

// The floor keeps silence from taking the logarithm of zero; it reads about -270 dBFS instead. An
// amplitude of 32768 gives 0, and 16384 about -6.
double Dbfs(double amplitude) {
  return 20 * std::log10(std::max(amplitude, 1e-9) / 32768);
}

// Interleaved stereo samples; `seconds` of none means one loop.
std::optional<std::vector<std::int16_t>> Render(const std::vector<std::uint8_t>& module,
                                                std::optional<int> seconds) {
  korvane::ModuleRenderer renderer(kRate);
  if (!renderer.Start(module)) return std::nullopt;
  std::vector<std::int16_t> samples;
  // Render is asked for kRate frames, and each frame takes two samples, left and right.
  std::vector<std::int16_t> second(static_cast<std::size_t>(kRate) * 2);
  // The loop count is looked at only between whole seconds, so a module that loops after 12.3
  // seconds gives 13 seconds of sound.
  for (int done = 0; seconds ? done < *seconds : renderer.Loops() == 0; ++done) {
    if (done == kLongestLoopSeconds) break;
    renderer.Render(second.data(), kRate);
    samples.insert(samples.end(), second.begin(), second.end());
  }
  return samples;
}

// Both stereo sides are measured together. The overall rms comes from the sum of all squares, not
// from averaging the seconds' rms values, so a shorter last block weighs only as much as its
// samples.
Levels Measure(const std::vector<std::int16_t>& samples, bool print_seconds) {
  Levels levels;
  double total = 0;
  double loudest = 0;
  int peak = 0;
  const std::size_t per_second = static_cast<std::size_t>(kRate) * 2;
  for (std::size_t start = 0; start < samples.size(); start += per_second) {
    const std::size_t end = std::min(samples.size(), start + per_second);
    double sum = 0;
    int second_peak = 0;
    for (std::size_t i = start; i < end; ++i) {
      // Widened to int because the magnitude of -32768 does not fit in 16 bits.
      const int sample = samples[i];
      second_peak = std::max(second_peak, std::abs(sample));
      sum += double(sample) * sample;
      if (sample >= 32767 || sample <= -32768) ++levels.clipped;
    }
    total += sum;
    peak = std::max(peak, second_peak);
    const double rms = std::sqrt(sum / double(end - start));
    loudest = std::max(loudest, rms);
    if (print_seconds) {
      std::printf("%3zu s  peak %5d  rms %7.1f  %6.1f dBFS\n", start / per_second, second_peak, rms,
                  Dbfs(rms));
    }
  }
  // With no samples the divisor becomes 1, so the result is Dbfs's floor rather than a division by
  // zero.
  levels.rms_dbfs = Dbfs(std::sqrt(total / double(std::max<std::size_t>(samples.size(), 1))));
  levels.loudest_second_dbfs = Dbfs(loudest);
  levels.peak_dbfs = Dbfs(peak);
  return levels;
}

// Writes the lowest byte first, as WAV wants: 44100 (0xAC44) in four bytes is 44 AC 00 00.
void Put(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The header's sizes are computed up front from the sample count, so nothing has to be patched
// afterwards. 36 is what follows the first eight bytes apart from the samples: 4 for "WAVE", 24
// for the format chunk and 8 for the data chunk's heading. A frame is 4 bytes, hence kRate * 4
// bytes a second. A failed open leaves the stream in a failed state, which the final test reports.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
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
  return static_cast<bool>(out);
}

// The column widths match the heading that ReportVoices prints.
void PrintLevels(const char* voice, const Levels& levels) {
  std::printf("%-6s %8.1f %10.1f %8.1f %8ld\n", voice, levels.rms_dbfs, levels.loudest_second_dbfs,
              levels.peak_dbfs, levels.clipped);
}

// Every voice on its own, then the whole mix, over the same span.
int ReportVoices(const std::vector<std::uint8_t>& module, std::optional<int> seconds) {
  std::printf("voice  rms dBFS  loudest 1 s  peak dBFS  clipped\n");
  for (int voice = 1; voice <= kVoices; ++voice) {
    // SoloChannel erases the other channels in place, so each voice starts from a new copy and the
    // full module is left for the mix.
    std::vector<std::uint8_t> solo = module;
    korvane::score::SoloChannel(solo, voice);
    const auto samples = Render(solo, seconds);
    if (!samples) return 1;
    PrintLevels(std::to_string(voice).c_str(), Measure(*samples, false));
  }
  const auto samples = Render(module, seconds);
  if (!samples) return 1;
  PrintLevels("mix", Measure(*samples, false));
  std::printf("over %.1f s\n", double(samples->size()) / 2 / kRate);
  return 0;
}

// An absent argument means one loop, as Render takes it. Zero, negative numbers and text that atoi
// reads as 0 all become one second.
std::optional<int> Seconds(int argc, char** argv, int at) {
  if (argc <= at) return std::nullopt;
  return std::max(1, std::atoi(argv[at]));
}

}  // namespace

// Exits with 2 for a bad command line and 1 when the module cannot be read or played or the WAV
// file cannot be written.
int main(int argc, char** argv) {
  const bool levels = argc > 1 && std::string(argv[1]) == "--levels";
  if (levels ? (argc < 3 || argc > 4) : (argc < 3 || argc > 5)) {
    std::cerr << "usage: render_module <module.hsc> <out.wav> [seconds] [solo channel 1..9]\n"
                 "       render_module --levels <module.hsc> [seconds]\n";
    return 2;
  }
  const char* module_path = argv[levels ? 2 : 1];
  std::ifstream in(module_path, std::ios::binary);
  if (!in) {
    std::cerr << module_path << ": cannot read the module\n";
    return 1;
  }
  std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in), {}};
  if (levels) {
    // The seconds are argument 3 in both modes: here after the option and the module, below after
    // the module and the output path.
    if (ReportVoices(module, Seconds(argc, argv, 3)) != 0) {
      std::cerr << module_path << ": the player refuses this module\n";
      return 1;
    }
    return 0;
  }
  // The solo channel is the fourth argument, so it can only be given together with a length. The
  // cut is made on the module's bytes before the player sees them.
  if (argc > 4) {
    const int solo = std::atoi(argv[4]);
    if (solo < 1 || solo > kVoices) {
      std::cerr << "the solo channel is 1 to 9\n";
      return 2;
    }
    korvane::score::SoloChannel(module, solo);
  }
  const auto samples = Render(module, Seconds(argc, argv, 3));
  if (!samples) {
    std::cerr << module_path << ": the player refuses this module\n";
    return 1;
  }
  if (!WriteWav(argv[2], *samples)) {
    std::cerr << argv[2] << ": cannot write the WAV file\n";
    return 1;
  }
  // Measured after the file is written, so the table of seconds appears only for a WAV file that
  // was reported as written.
  const Levels total = Measure(*samples, true);
  std::printf("%.1f s, rms %.1f dBFS, peak %.2f dBFS, clipped samples %ld\n",
              double(samples->size()) / 2 / kRate, total.rms_dbfs, total.peak_dbfs, total.clipped);
  return 0;
}
