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

constexpr std::string_view kTitle = "Korvane Application Version 0.34";
constexpr std::string_view kHyphens = "--------------------------------------------";  // 44
constexpr std::string_view kWhy = "Why you should consider this person over the";
constexpr std::string_view kRest = "rest of competition";
static_assert(kHyphens.size() == 44);

// The position block: each word filled to 9 characters, then the mark, "[X]"
// for the chosen position and "[·]" (0xFA) for the others.
constexpr std::string_view kAnsiChosen = "ANSI     [X]";
constexpr std::string_view kAnsiOther = "ANSI     [\xFA]";
constexpr std::string_view kAsciiChosen = "ASCII    [X]";
constexpr std::string_view kAsciiOther = "ASCII    [\xFA]";
constexpr std::string_view kVgaChosen = "VGA      [X]";
constexpr std::string_view kVgaOther = "VGA      [\xFA]";
constexpr std::string_view kMusicianChosen = "MUSICIAN [X]";
constexpr std::string_view kMusicianOther = "MUSICIAN [\xFA]";
static_assert(kAnsiOther.size() == 12 && kMusicianChosen.size() == 12);

// clang-format off
constexpr FileLines kAnsiLines = {{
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
    {0, kAnsiChosen, Answer::kNone, 39},
    {0, kAsciiOther, Answer::kNone, 39},
    {0, kVgaOther, Answer::kNone, 39},
    {0, kMusicianOther, Answer::kNone, 39},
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

constexpr FileLines kAsciiLines = {{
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
    {0, kAnsiOther, Answer::kNone, 39},
    {0, kAsciiChosen, Answer::kNone, 39},
    {0, kVgaOther, Answer::kNone, 39},
    {0, kMusicianOther, Answer::kNone, 39},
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

constexpr FileLines kVgaLines = {{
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
    {0, kAnsiOther, Answer::kNone, 39},
    {0, kAsciiOther, Answer::kNone, 39},
    {0, kVgaChosen, Answer::kNone, 39},
    {0, kMusicianOther, Answer::kNone, 39},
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

// Six characters wider from line 2 to line 20; lines 21 to 24 as the others.
constexpr FileLines kMusicianLines = {{
    {0, "", Answer::kNone, 0},
    {16, kTitle, Answer::kNone, 9},
    {16, kHyphens.substr(0, 32), Answer::kNone, 9},
    {0, "", Answer::kNone, 57},
    {0, "Personal Info", Answer::kNone, 44},
    {0, kHyphens.substr(0, 13), Answer::kNone, 44},
    {0, "", Answer::kNone, 57},
    {0, "Name                : ", Answer::kAlias, 27},
    {0, "Real Name           : ", Answer::kRealName, 23},
    {0, "Programm Use        : ", Answer::kProgrammeUsed, 18},
    {0, "Previous Experience : ", Answer::kExperience, 16},
    {0, "Initials            : ", Answer::kInitials, 23},
    {0, "E-Mail Address      : ", Answer::kEMailAddress, 18},
    {0, "", Answer::kNone, 57},
    {0, "Position", Answer::kNone, 49},
    {0, kHyphens.substr(0, 8), Answer::kNone, 49},
    {0, kAnsiOther, Answer::kNone, 45},
    {0, kAsciiOther, Answer::kNone, 45},
    {0, kVgaOther, Answer::kNone, 45},
    {0, kMusicianChosen, Answer::kNone, 45},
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
