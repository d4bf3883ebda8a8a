#include "application/application_file.h"

#include <array>
#include <string>
#include <string_view>

#include "application/answers.h"
#include "console/console.h"
#include "console/output_file.h"
#include "console/runtime_error.h"
#include "music/music.h"

namespace korvane {

namespace {

// Which answer a line carries after its fixed text.
enum class Answer : std::uint8_t {
  kNone,
  kAlias,
  kRealName,
  kProgrammeUsed,
  kExperience,
  kInitials,
  kEMailAddress,
  kReason1,
  kReason2,
  kReason3,
  kReason4,
  kReason5,
};

// One line of the file: blanks, a fixed text, an answer, blanks, then CR LF.
struct FileLine {
  int leading_blanks = 0;
  std::string_view text;
  Answer answer = Answer::kNone;
  int trailing_blanks = 0;
};

using FileLines = std::array<FileLine, 29>;

constexpr std::string_view kTitle = "Korvane Application Version " KORVANE_VERSION;
constexpr std::string_view kHyphens = "--------------------------------------------";  // 44
constexpr std::string_view kWhy = "Why you should consider this person over the";
constexpr std::string_view kRest = "rest of competition";
static_assert(kHyphens.size() == 44);

// The position block: each word filled to 9 characters, then the mark, "[X]"
// for the chosen position and "[·]" (0xFA) for the others.
struct PositionRow {
  std::string_view chosen;
  std::string_view other;
};
constexpr std::array<PositionRow, 4> kPositionRows = {{
    {"ANSI     [X]", "ANSI     [\xFA]"},
    {"ASCII    [X]", "ASCII    [\xFA]"},
    {"VGA      [X]", "VGA      [\xFA]"},
    {"MUSICIAN [X]", "MUSICIAN [\xFA]"},
}};
constexpr std::size_t kFirstPositionLine = 16;  // line 17

// The lines as the ANSI, ASCII and VGA files have them, the position block
// left to `LinesOf`.
// clang-format off
constexpr FileLines kCommonLines = {{
    {0, "", Answer::kNone, 0},
    {16, kTitle, Answer::kNone, 3},
    {16, kHyphens.substr(0, 32), Answer::kNone, 3},
    {0, "", Answer::kNone, 51},
    {0, "Personal Info", Answer::kNone, 38},
    {0, kHyphens.substr(0, 13), Answer::kNone, 38},
    {0, "", Answer::kNone, 51},
    {0, "Name                : ", Answer::kAlias, 21},
    {0, "Real Name           : ", Answer::kRealName, 17},
    {0, "Programm Use        : ", Answer::kProgrammeUsed, 12},
    {0, "Previous Experience : ", Answer::kExperience, 10},
    {0, "Initials            : ", Answer::kInitials, 17},
    {0, "E-Mail Address      : ", Answer::kEMailAddress, 12},
    {0, "", Answer::kNone, 51},
    {0, "Position", Answer::kNone, 43},
    {0, kHyphens.substr(0, 8), Answer::kNone, 43},
    {0, "", Answer::kNone, 39},
    {0, "", Answer::kNone, 39},
    {0, "", Answer::kNone, 39},
    {0, "", Answer::kNone, 39},
    {0, "", Answer::kNone, 51},
    {0, kWhy, Answer::kNone, 7},
    {0, kRest, Answer::kNone, 32},
    {0, kHyphens, Answer::kNone, 7},
    {0, "", Answer::kReason1, 0},
    {0, "", Answer::kReason2, 0},
    {0, "", Answer::kReason3, 0},
    {0, "", Answer::kReason4, 0},
    {0, "", Answer::kReason5, 0},
}};
// clang-format on

// A variant's lines: `chosen` (0 ANSI .. 3 MUSICIAN) marked in the position
// block, and `wider` blanks more at the end of lines 2 to 20.
constexpr FileLines LinesOf(std::size_t chosen, int wider) {
  FileLines lines = kCommonLines;
  for (std::size_t i = 1; i < 20; ++i) lines[i].trailing_blanks += wider;
  for (std::size_t p = 0; p < kPositionRows.size(); ++p) {
    lines[kFirstPositionLine + p].text =
        p == chosen ? kPositionRows[p].chosen : kPositionRows[p].other;
  }
  return lines;
}

constexpr FileLines kAnsiLines = LinesOf(0, 0);
constexpr FileLines kAsciiLines = LinesOf(1, 0);
constexpr FileLines kVgaLines = LinesOf(2, 0);
// Six characters wider from line 2 to line 20; lines 21 to 24 as the others.
constexpr FileLines kMusicianLines = LinesOf(3, 6);

// Where a failed file statement is reported: this unit's segment, and per
// variant the creation at offset 0, line n at offset n, the closing at 0x1E.
constexpr std::uint16_t kSegment = 0x0002;
constexpr std::uint16_t kAnsiStatements = 0x0100;
constexpr std::uint16_t kAsciiStatements = 0x0200;
constexpr std::uint16_t kVgaStatements = 0x0300;
constexpr std::uint16_t kMusicianStatements = 0x0400;
constexpr std::uint16_t kCloseStatement = 0x1E;

std::string_view AnswerText(Answer answer) {
  const ApplicationAnswersRecord& a = ApplicationAnswers;
  switch (answer) {
    case Answer::kNone:
      return {};
    case Answer::kAlias:
      return a.Alias.View();
    case Answer::kRealName:
      return a.RealName.View();
    case Answer::kProgrammeUsed:
      return a.ProgrammeUsed.View();
    case Answer::kExperience:
      return a.Experience.View();
    case Answer::kInitials:
      return a.Initials.View();
    case Answer::kEMailAddress:
      return a.EMailAddress.View();
    case Answer::kReason1:
      return a.Reason[0].View();
    case Answer::kReason2:
      return a.Reason[1].View();
    case Answer::kReason3:
      return a.Reason[2].View();
    case Answer::kReason4:
      return a.Reason[3].View();
    case Answer::kReason5:
      return a.Reason[4].View();
  }
  return {};
}

std::string LineBytes(const FileLine& line) {
  std::string bytes(static_cast<std::size_t>(line.leading_blanks), ' ');
  bytes += line.text;
  bytes += AnswerText(line.answer);
  bytes.append(static_cast<std::size_t>(line.trailing_blanks), ' ');
  bytes += "\r\n";
  return bytes;
}

// The message stays under the drop-off screen: rows 23 and 24 are its own.
void ShowProgressMessage() {
  GotoXY(1, 23);
  TextAttr = 7;
  WriteLine();
  WriteText("Generating ");
  TextAttr = 15;
  WriteText(ApplicationAnswers.Initials.View());
  WriteText("-kvapp.APP");
  TextAttr = 7;
  WriteText("...");
}

// The player's fade takes 63 ticks (about 3.5 s); the wait lets it end.
void FadeOutTheMusic() {
  FadeMusic();
  Delay(5000);
  StopMusic();
}

void WriteApplicationFile(const FileLines& lines, std::uint16_t statements) {
  OutputFile file;
  std::string name(ApplicationAnswers.Initials.View());
  name += "-kvapp.app";
  RewriteFile(file, name);
  IoCheck({kSegment, statements});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    WriteFile(file, LineBytes(lines[i]));
    IoCheck({kSegment, static_cast<std::uint16_t>(statements + i + 1)});
  }
  CloseFile(file);
  IoCheck({kSegment, static_cast<std::uint16_t>(statements + kCloseStatement)});
}

}  // namespace

void WriteApplicationAnsi() {
  ShowProgressMessage();
  FadeOutTheMusic();
  WriteApplicationFile(kAnsiLines, kAnsiStatements);
}

void WriteApplicationAscii() {
  ShowProgressMessage();
  FadeOutTheMusic();
  WriteApplicationFile(kAsciiLines, kAsciiStatements);
}

void WriteApplicationVga() {
  ShowProgressMessage();
  FadeOutTheMusic();
  WriteApplicationFile(kVgaLines, kVgaStatements);
}

void WriteApplicationMusician() {
  ShowProgressMessage();
  FadeOutTheMusic();
  WriteApplicationFile(kMusicianLines, kMusicianStatements);
}

}  // namespace korvane
