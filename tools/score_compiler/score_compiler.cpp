// The score, line by line:
//   speed <1..16>                ticks per row, set on row 0 of every pattern
//   instrument <0..127> <name>   then, up to "end":
//     modulator <20> <40> <60> <80> <E0>   register values in hex
//     carrier   <20> <40> <60> <80> <E0>
//     c0 <hex>                   feedback and connection
//     tune <0..12>               a detune, added to the note's frequency number
//   track <name>                 then rows up to "end", any number a line:
//     .  nothing   C-4 / C#4  a note at concert pitch, C#0 to B-7   off  key off
//     i<n>  switch to instrument n   any of these but i<n> may end in :<hex>,
//     an effect byte; "|" is a bar line for the eye only
//     a/b/c   the row's ticks one by one: a on its first tick, b on the next
//             (up to the speed's number of ticks; "A-2/E-2/A-1" falls, and
//             "E-5/.:2F/.:2F" bends on every tick, not once a row)
//   pattern <name>               then, up to "end":
//     <channel 1..9> <track>...  the tracks one after the other, repeated to
//                                fill the pattern's 64 rows
//   order <pattern>...           the order list, continued by further lines
// A "#" at the start of a word begins a comment. Names are defined before they are used.
//
// Tuning: the player sounds a note from a fixed table of frequency numbers,
// one octave of them (C 363 ... A 611 ... B 686) shifted by the octave, plus
// the instrument's fine-tune nibble. That table sits 90 cents above concert
// pitch (its A of octave 4 is 463.5 Hz), so a written note is stored one
// semitone lower, and every instrument's fine-tune starts at +3, which lifts
// the 10 cents flat that leaves back to within 4 cents of A = 440 Hz.
//
// Ticks: the player reads a row only once every `speed` ticks. A row that
// changes on its later ticks is written out as `speed` rows of the module
// played at speed 1, the speed set back after it, so the music keeps its
// time; a score pattern then fills more than one of the module's patterns,
// the last of them ended early by a pattern break.

#include "score_compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>

namespace korvane::score {

namespace {

struct Cell {
  std::uint8_t note = 0;
  std::uint8_t effect = 0;
  bool has_effect = false;
};

// A row's cells, one a tick from its first; most rows have one.
using Row = std::vector<Cell>;
using Track = std::vector<Row>;
using Pattern = std::array<Row, kRows * kChannels>;
using ModuleRow = std::array<Cell, kChannels>;
using ModulePattern = std::array<Cell, kRows * kChannels>;

constexpr std::uint8_t kPatternBreak = 0x01;

// The instrument's bytes in the module's order.
enum InstrumentByte {
  kCarrier20,
  kModulator20,
  kCarrier40,
  kModulator40,
  kCarrier60,
  kModulator60,
  kCarrier80,
  kModulator80,
  kConnection,
  kCarrierE0,
  kModulatorE0,
  kFineTune,
};

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// A comment starts at a "#" that begins a word ("C#4" is a note).
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::optional<int> ParseNumber(std::string_view text, int base) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc() || last != end || text.empty()) return std::nullopt;
  return value;
}

class Compiler {
 public:
  std::vector<std::uint8_t> Compile(std::string_view score);

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw ScoreError(line_, message); }

  void Statement(const std::vector<std::string>& words);
  void InstrumentLine(const std::vector<std::string>& words);
  void TrackLine(const std::vector<std::string>& words);
  void PatternLine(const std::vector<std::string>& words);
  void OrderLine(const std::vector<std::string>& words);
  void Finish() const;

  int Number(const std::string& word, int low, int high, int base, const char* what) const;
  std::uint8_t Byte(const std::string& word, const char* what) const {
    return static_cast<std::uint8_t>(Number(word, 0, 0xFF, 16, what));
  }
  Row ParseRow(const std::string& word) const;
  Cell ParseCell(const std::string& word) const;
  std::uint8_t ParseNote(const std::string& word) const;
  void DefineName(const std::string& kind, const std::string& name, bool exists) const;
  std::vector<ModulePattern> Lay(int number) const;
  std::vector<std::uint8_t> Bytes() const;

  enum class Block { kNone, kInstrument, kTrack, kPattern };

  int line_ = 0;
  Block block_ = Block::kNone;
  int block_line_ = 0;
  std::optional<int> speed_;
  std::array<std::array<std::uint8_t, kInstrumentBytes>, kInstruments> instruments_{};
  std::array<bool, kInstruments> defined_instruments_{};
  int instrument_ = 0;
  std::map<std::string, Track> tracks_;
  std::string track_name_;
  std::map<std::string, int> pattern_numbers_;
  std::vector<Pattern> patterns_;
  std::array<bool, kChannels> channel_set_{};
  std::vector<std::uint8_t> orders_;
};

std::vector<std::uint8_t> Compiler::Compile(std::string_view score) {
  std::size_t start = 0;
  while (start < score.size()) {
    const std::size_t end = std::min(score.find('\n', start), score.size());
    std::string_view line = score.substr(start, end - start);
    ++line_;
    line = WithoutComment(line);
    if (const auto words = Words(line); !words.empty()) Statement(words);
    start = end + 1;
  }
  Finish();
  return Bytes();
}

void Compiler::Statement(const std::vector<std::string>& words) {
  const std::string& keyword = words[0];
  if (block_ != Block::kNone) {
    if (keyword == "end") {
      if (words.size() != 1) Fail("nothing may follow \"end\"");
      if (block_ == Block::kTrack) {
        const std::size_t rows = tracks_[track_name_].size();
        if (rows == 0 || rows > kRows || kRows % rows != 0) {
          Fail("track \"" + track_name_ + "\" has " + std::to_string(rows) +
               " rows; a track has 1, 2, 4, 8, 16, 32 or 64");
        }
      }
      block_ = Block::kNone;
      return;
    }
    if (block_ == Block::kInstrument) InstrumentLine(words);
    if (block_ == Block::kTrack) TrackLine(words);
    if (block_ == Block::kPattern) PatternLine(words);
    return;
  }
  if (keyword == "speed") {
    if (words.size() != 2) Fail("\"speed\" takes one number, ticks per row");
    speed_ = Number(words[1], 1, 16, 10, "speed");
  } else if (keyword == "instrument") {
    if (words.size() != 3) Fail("\"instrument\" takes a number and a name");
    instrument_ = Number(words[1], 0, kInstruments - 1, 10, "instrument");
    if (defined_instruments_[instrument_]) {
      Fail("instrument " + words[1] + " is defined twice");
    }
    defined_instruments_[instrument_] = true;
    instruments_[instrument_][kFineTune] = kConcertTune << 4;
    block_ = Block::kInstrument;
  } else if (keyword == "track") {
    if (words.size() != 2) Fail("\"track\" takes a name");
    DefineName("track", words[1], tracks_.count(words[1]) != 0);
    track_name_ = words[1];
    tracks_[track_name_];
    block_ = Block::kTrack;
  } else if (keyword == "pattern") {
    if (words.size() != 2) Fail("\"pattern\" takes a name");
    DefineName("pattern", words[1], pattern_numbers_.count(words[1]) != 0);
    if (patterns_.size() == kMaxPatterns) Fail("more than 25 patterns");
    pattern_numbers_[words[1]] = static_cast<int>(patterns_.size());
    patterns_.emplace_back();
    channel_set_.fill(false);
    block_ = Block::kPattern;
  } else if (keyword == "order") {
    OrderLine(words);
  } else if (keyword == "end") {
    Fail("\"end\" outside an instrument, track or pattern");
  } else {
    Fail("unknown statement \"" + keyword + "\"");
  }
  block_line_ = line_;
}

void Compiler::InstrumentLine(const std::vector<std::string>& words) {
  auto& bytes = instruments_[instrument_];
  const std::string& keyword = words[0];
  if (keyword == "modulator" || keyword == "carrier") {
    if (words.size() != 6) {
      Fail("\"" + keyword + "\" takes five register values: 20 40 60 80 E0");
    }
    const bool carrier = keyword == "carrier";
    const std::array<int, 5> places =
        carrier ? std::array<int, 5>{kCarrier20, kCarrier40, kCarrier60, kCarrier80, kCarrierE0}
                : std::array<int, 5>{kModulator20, kModulator40, kModulator60, kModulator80,
                                     kModulatorE0};
    for (int i = 0; i < 5; ++i) {
      bytes[places[i]] = Byte(words[i + 1], "register value");
    }
    if (bytes[places[4]] > 3) Fail("a waveform (E0) is 0 to 3");
    // The module stores the level's top key-scale bit exclusive-ored with the
    // lower one; the player undoes that on loading.
    bytes[places[1]] ^= (bytes[places[1]] & 0x40) << 1;
  } else if (keyword == "c0") {
    if (words.size() != 2) Fail("\"c0\" takes one register value");
    bytes[kConnection] = Byte(words[1], "register value");
  } else if (keyword == "tune") {
    if (words.size() != 2) Fail("\"tune\" takes one number, 0 to 12");
    const int tune = Number(words[1], 0, kFineTuneMax - kConcertTune, 10, "tune");
    bytes[kFineTune] = static_cast<std::uint8_t>((kConcertTune + tune) << 4);
  } else {
    Fail("unknown instrument line \"" + keyword +
         "\"; expected modulator, carrier, c0, tune or end");
  }
}

void Compiler::TrackLine(const std::vector<std::string>& words) {
  auto& track = tracks_[track_name_];
  for (const auto& word : words) {
    if (word == "|") continue;
    if (track.size() == kRows) Fail("a track has at most 64 rows");
    track.push_back(ParseRow(word));
  }
}

void Compiler::PatternLine(const std::vector<std::string>& words) {
  const int channel = Number(words[0], 1, kChannels, 10, "channel") - 1;
  if (channel_set_[channel]) Fail("channel " + words[0] + " is set twice");
  channel_set_[channel] = true;
  if (words.size() < 2) Fail("channel " + words[0] + " names no track");
  Track rows;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const auto found = tracks_.find(words[i]);
    if (found == tracks_.end()) Fail("unknown track \"" + words[i] + "\"");
    rows.insert(rows.end(), found->second.begin(), found->second.end());
  }
  if (rows.size() > kRows || kRows % rows.size() != 0) {
    Fail("the tracks of channel " + words[0] + " make " + std::to_string(rows.size()) +
         " rows, which do not fill 64");
  }
  auto& pattern = patterns_.back();
  for (int row = 0; row < kRows; ++row) {
    pattern[row * kChannels + channel] = rows[row % rows.size()];
  }
}

void Compiler::OrderLine(const std::vector<std::string>& words) {
  if (words.size() < 2) Fail("\"order\" names no pattern");
  for (std::size_t i = 1; i < words.size(); ++i) {
    const auto found = pattern_numbers_.find(words[i]);
    if (found == pattern_numbers_.end()) {
      Fail("unknown pattern \"" + words[i] + "\"");
    }
    if (orders_.size() == kMaxOrders) Fail("more than 50 orders");
    orders_.push_back(static_cast<std::uint8_t>(found->second));
  }
}

void Compiler::Finish() const {
  if (block_ != Block::kNone) {
    throw ScoreError(block_line_, "this block has no \"end\"");
  }
  if (orders_.empty()) throw ScoreError(line_, "the score has no order list");
}

int Compiler::Number(const std::string& word, int low, int high, int base, const char* what) const {
  const auto value = ParseNumber(word, base);
  if (!value || *value < low || *value > high) {
    std::ostringstream message;
    message << "bad " << what << " \"" << word << "\"; expected "
            << (base == 16 ? std::hex : std::dec) << std::uppercase << low << " to " << high
            << (base == 16 ? " in hex" : "");
    Fail(message.str());
  }
  return *value;
}

Row Compiler::ParseRow(const std::string& word) const {
  Row row;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = word.find('/', start);
    row.push_back(ParseCell(word.substr(start, slash - start)));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (row.size() > 1 && (!speed_ || static_cast<int>(row.size()) > *speed_)) {
    Fail("row \"" + word + "\" has " + std::to_string(row.size()) +
         " ticks; a row has as many as the speed set before it");
  }
  return row;
}

Cell Compiler::ParseCell(const std::string& word) const {
  Cell cell;
  std::string head = word;
  if (const auto colon = word.find(':'); colon != std::string::npos) {
    head = word.substr(0, colon);
    cell.effect = Byte(word.substr(colon + 1), "effect");
    cell.has_effect = true;
  }
  if (head == ".") return cell;
  if (head == "off") {
    cell.note = kKeyOff;
    return cell;
  }
  if (head.size() > 1 && head[0] == 'i') {
    if (cell.has_effect) Fail("an instrument change takes no effect");
    cell.note = kInstrumentChange;
    cell.effect =
        static_cast<std::uint8_t>(Number(head.substr(1), 0, kInstruments - 1, 10, "instrument"));
    if (!defined_instruments_[cell.effect]) {
      Fail("instrument " + head.substr(1) + " is not defined");
    }
    cell.has_effect = true;
    return cell;
  }
  cell.note = ParseNote(head);
  return cell;
}

std::uint8_t Compiler::ParseNote(const std::string& word) const {
  static constexpr std::string_view kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                "F#", "G-", "G#", "A-", "A#", "B-"};
  if (word.size() == 3 && word[2] >= '0' && word[2] <= '7') {
    const std::string_view name = std::string_view(word).substr(0, 2);
    for (int semitone = 0; semitone < 12; ++semitone) {
      if (kNames[semitone] != name) continue;
      // The player's notes count from 1 at its table's C-0, which sounds
      // near concert B below it: the written note is the table's note one
      // semitone down, and C-0 has none.
      const int note = (word[2] - '0') * 12 + semitone;
      if (note == 0) Fail("C-0 is below the lowest note the player sounds, C#0");
      return static_cast<std::uint8_t>(note);
    }
  }
  Fail("bad row \"" + word +
       "\"; expected a note like C-4 or C#4 (C#0 to B-7), \".\", \"off\" "
       "or i<instrument>");
}

void Compiler::DefineName(const std::string& kind, const std::string& name, bool exists) const {
  if (exists) Fail(kind + " \"" + name + "\" is defined twice");
}

// One score pattern as the module's patterns. Speed is an effect on a row:
// on the first row, and wherever rows changed on their ticks begin or end,
// it goes into the last channel whose effect is free; so does the pattern
// break that ends a pattern of the module short of 64 rows.
std::vector<ModulePattern> Compiler::Lay(int number) const {
  const Pattern& pattern = patterns_[number];
  std::vector<ModuleRow> rows;
  std::vector<int> speeds;
  std::vector<int> score_rows;
  for (int row = 0; row < kRows; ++row) {
    std::size_t ticks = 1;
    for (int channel = 0; channel < kChannels; ++channel) {
      ticks = std::max(ticks, pattern[row * kChannels + channel].size());
    }
    const int count = ticks > 1 ? *speed_ : 1;
    for (int tick = 0; tick < count; ++tick) {
      ModuleRow cells{};
      for (int channel = 0; channel < kChannels; ++channel) {
        const Row& cell = pattern[row * kChannels + channel];
        if (static_cast<std::size_t>(tick) < cell.size()) cells[channel] = cell[tick];
      }
      rows.push_back(cells);
      speeds.push_back(ticks > 1 ? 1 : speed_.value_or(0));
      score_rows.push_back(row);
    }
  }
  const auto place = [&](std::size_t at, std::uint8_t effect, const char* what) {
    for (int channel = kChannels - 1; channel >= 0; --channel) {
      Cell& cell = rows[at][channel];
      if (cell.has_effect) continue;
      cell.effect = effect;
      cell.has_effect = true;
      return;
    }
    const auto name = std::find_if(pattern_numbers_.begin(), pattern_numbers_.end(),
                                   [&](const auto& entry) { return entry.second == number; });
    throw ScoreError(line_, "pattern \"" + name->first + "\" has no free effect on row " +
                                std::to_string(score_rows[at]) + " " + what);
  };
  for (std::size_t at = 0; at < rows.size() && speed_; ++at) {
    if (at == 0 || speeds[at] != speeds[at - 1]) {
      place(at, static_cast<std::uint8_t>(0xF0 | (speeds[at] - 1)), "for the speed");
    }
  }
  if (rows.size() % kRows != 0) place(rows.size() - 1, kPatternBreak, "for the pattern break");
  std::vector<ModulePattern> laid((rows.size() + kRows - 1) / kRows);
  for (std::size_t at = 0; at < rows.size(); ++at) {
    std::copy(rows[at].begin(), rows[at].end(),
              laid[at / kRows].begin() + (at % kRows) * kChannels);
  }
  return laid;
}

std::vector<std::uint8_t> Compiler::Bytes() const {
  std::vector<ModulePattern> patterns;
  std::vector<std::vector<std::uint8_t>> module_numbers(patterns_.size());
  for (std::size_t number = 0; number < patterns_.size(); ++number) {
    for (const ModulePattern& laid : Lay(static_cast<int>(number))) {
      module_numbers[number].push_back(static_cast<std::uint8_t>(patterns.size()));
      patterns.push_back(laid);
    }
  }
  std::vector<std::uint8_t> orders;
  for (const std::uint8_t order : orders_) {
    orders.insert(orders.end(), module_numbers[order].begin(), module_numbers[order].end());
  }
  if (patterns.size() > kMaxPatterns || orders.size() > kMaxOrders) {
    throw ScoreError(line_, "rows changed on their ticks make " + std::to_string(patterns.size()) +
                                " patterns and " + std::to_string(orders.size()) +
                                " orders; the module plays 25 and 50");
  }
  std::vector<std::uint8_t> bytes;
  for (const auto& instrument : instruments_) {
    bytes.insert(bytes.end(), instrument.begin(), instrument.end());
  }
  orders.resize(kOrderBytes, kOrderEnd);
  bytes.insert(bytes.end(), orders.begin(), orders.end());
  for (const auto& pattern : patterns) {
    for (const Cell& cell : pattern) {
      bytes.push_back(cell.note);
      bytes.push_back(cell.effect);
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> CompileScore(std::string_view score) {
  return Compiler().Compile(score);
}

}  // namespace korvane::score
