// The art file decoder: a small state machine over the bytes (cursor, SGR
// state, a grid of the cells written so far). The cursor wraps after column
// 80 only when the next character comes, so a full 80-column line followed by
// CR LF takes one row, as the art editors save it.
#include "build_tools/ansi_art.h"

#include <array>
#include <optional>

namespace korvane {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kEndOfFile = 0x1A;  // a SAUCE record may follow it
constexpr int kMaxParameters = 16;
constexpr int kMaxParameterValue = 9999;
// SGR colour order (black, red, green, yellow, blue, magenta, cyan, white) to
// the PC's text colours (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class ArtDecoder {
 public:
  explicit ArtDecoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  DecodedArt Run() {
    while (at_ < bytes_.size()) {
      const std::uint8_t byte = bytes_[at_];
      if (byte == kEndOfFile) break;
      if (byte == kEsc) {
        Escape();
        continue;
      }
      ++at_;
      if (byte == '\r') {
        column_ = 1;
      } else if (byte == '\n') {
        column_ = 1;
        ++row_;
      } else {
        Put(byte);
      }
    }
    return Finish();
  }

 private:
  struct Sequence {
    std::array<int, kMaxParameters> parameters{};
    int count = 0;
    bool private_marker = false;
    std::uint8_t final_byte = 0;
  };

  std::uint8_t Attribute() const {
    const int foreground = bold_ ? (foreground_ | 8) : foreground_;
    const int background = bright_background_ ? (background_ | 8) : background_;
    return static_cast<std::uint8_t>((background << 4) | foreground);
  }

  void Report(std::size_t offset, std::string what) {
    problems_.push_back(
        ArtProblem{offset, column_ > kArtColumns ? kArtColumns : column_, row_, std::move(what)});
  }

  void Put(std::uint8_t ch) {
    if (column_ > kArtColumns) {  // the wrap left pending by column 80
      column_ = 1;
      ++row_;
    }
    const std::uint8_t attr = Attribute();
    const bool art = !(ch == ' ' && (attr & 0xF0) == 0);
    if (row_ > kArtRows) {
      if (art && !reported_below_screen_) {
        reported_below_screen_ = true;
        Report(at_ - 1, "picture continues below row 25");
      }
    } else {
      std::optional<ArtCell>& cell = grid_[(row_ - 1) * kArtColumns + (column_ - 1)];
      if (art)
        cell = ArtCell{column_, row_, ch, attr};
      else
        cell.reset();
    }
    ++column_;
  }

  // ESC has been seen at at_.
  void Escape() {
    const std::size_t start = at_;
    ++at_;
    if (at_ >= bytes_.size() || bytes_[at_] != '[') {
      Report(start, "ESC not followed by '['");
      return;
    }
    ++at_;
    Sequence sequence;
    int value = -1;  // -1: the parameter is empty so far
    while (at_ < bytes_.size()) {
      const std::uint8_t byte = bytes_[at_++];
      if (byte >= '0' && byte <= '9') {
        value = value < 0 ? 0 : value;
        value = value * 10 + (byte - '0');
        if (value > kMaxParameterValue) value = kMaxParameterValue;
      } else if (byte == ';') {
        AddParameter(sequence, value);
        value = -1;
      } else if (byte >= 0x3C && byte <= 0x3F) {
        sequence.private_marker = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        AddParameter(sequence, value);
        sequence.final_byte = byte;
        Apply(sequence, start);
        return;
      } else if (byte < 0x20 || byte > 0x7E) {
        Report(start, "escape sequence broken off");
        --at_;  // the byte is read again as text
        return;
      }
    }
    Report(start, "escape sequence broken off by the end of the file");
  }

  static void AddParameter(Sequence& sequence, int value) {
    if (sequence.count < kMaxParameters) sequence.parameters[sequence.count++] = value;
  }

  void Apply(const Sequence& sequence, std::size_t start) {
    const char final_char = static_cast<char>(sequence.final_byte);
    if (sequence.private_marker || final_char == 'h' || final_char == 'l') {
      return;  // terminal modes (autowrap, iCE colour): nothing to draw
    }
    if (final_char == 'm') {
      for (int i = 0; i < sequence.count; ++i) Select(sequence.parameters[i], start);
      return;
    }
    if (final_char == 'C') {
      int distance = sequence.parameters[0] <= 0 ? 1 : sequence.parameters[0];
      if (column_ > kArtColumns) column_ = kArtColumns;
      if (column_ + distance > kArtColumns) {
        Report(start, "cursor moved past column 80");
        distance = kArtColumns - column_;
      }
      column_ += distance;
      return;
    }
    Report(start, std::string("unsupported escape sequence ending in '") + final_char + "'");
  }

  void Select(int code, std::size_t start) {
    if (code <= 0) {
      foreground_ = 7;
      background_ = 0;
      bold_ = false;
      bright_background_ = false;
    } else if (code == 1) {
      bold_ = true;
    } else if (code == 22) {
      bold_ = false;
    } else if (code == 5 || code == 6) {
      bright_background_ = true;
    } else if (code == 25) {
      bright_background_ = false;
    } else if (code >= 30 && code <= 37) {
      foreground_ = kPcColour[code - 30];
    } else if (code == 39) {
      foreground_ = 7;
    } else if (code >= 40 && code <= 47) {
      background_ = kPcColour[code - 40];
    } else if (code == 49) {
      background_ = 0;
    } else if (code >= 90 && code <= 97) {
      foreground_ = kPcColour[code - 90] + 8;
    } else if (code >= 100 && code <= 107) {
      background_ = kPcColour[code - 100] + 8;
    } else {
      Report(start, "unsupported colour code " + std::to_string(code));
    }
  }

  DecodedArt Finish() {
    DecodedArt art;
    for (const std::optional<ArtCell>& cell : grid_)
      if (cell) art.cells.push_back(*cell);
    art.problems = std::move(problems_);
    return art;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  int column_ = 1;
  int row_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool bold_ = false;
  bool bright_background_ = false;
  bool reported_below_screen_ = false;
  std::array<std::optional<ArtCell>, kArtColumns * kArtRows> grid_{};
  std::vector<ArtProblem> problems_;
};

}  // namespace

DecodedArt DecodeAnsiArt(std::span<const std::uint8_t> bytes) {
  return ArtDecoder(bytes).Run();
}

}  // namespace korvane
