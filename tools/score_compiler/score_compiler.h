// Compiles a text score into an HSC-Tracker module: instruments given as FM
// register values, tracks of rows, patterns built from tracks per channel,
// and an order list. A faulty score is refused with the line at fault.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::score {

// The module's layout.
inline constexpr int kInstruments = 128;
inline constexpr int kInstrumentBytes = 12;
inline constexpr int kOrderBytes = 51;
inline constexpr int kMaxOrders = 50;
// The format has room for 50 patterns, but the player reads the first 25.
inline constexpr int kMaxPatterns = 25;
inline constexpr int kRows = 64;
inline constexpr int kChannels = 9;
inline constexpr int kPatternBytes = kRows * kChannels * 2;
inline constexpr std::uint8_t kOrderEnd = 0xFF;
inline constexpr std::uint8_t kKeyOff = 0x7F;
inline constexpr std::uint8_t kInstrumentChange = 0x80;
// The fine-tune every instrument starts with (see the tuning note in the
// compiler), and the most the nibble holds.
inline constexpr int kConcertTune = 3;
inline constexpr int kFineTuneMax = 15;

class ScoreError : public std::runtime_error {
 public:
  ScoreError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// The module's bytes; throws ScoreError naming the line at fault.
std::vector<std::uint8_t> CompileScore(std::string_view score);

}  // namespace korvane::score
