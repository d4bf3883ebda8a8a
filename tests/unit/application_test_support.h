// Shared by the application tests: a fresh working directory per test, the
// bytes of a file on disk, and the keys that answer the whole form.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "application/answers.h"
#include "application/application_file.h"
#include "application/form.h"
#include "console/headless_device.h"
#include "screens/form.h"

namespace korvane::testing_support {

// The four positions, in their order.
struct Variant {
  const char* name;
  int position;
  void (*write)();
  void (*fill)();
  void (*draw_form)();
};

inline constexpr Variant kVariants[] = {
    {"ANSI", 1, WriteApplicationAnsi, FillApplicationAnsi, DrawFormScreenAnsi},
    {"ASCII", 2, WriteApplicationAscii, FillApplicationAscii, DrawFormScreenAscii},
    {"VGA", 3, WriteApplicationVga, FillApplicationVga, DrawFormScreenVga},
    {"MUSICIAN", 4, WriteApplicationMusician, FillApplicationMusician, DrawFormScreenMusician},
};

// Makes a directory of its own under the system's temporary directory and
// works in it for its lifetime; removes it (and everything in it) after.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-app-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // A test may have taken the write right away; give it back to clean up.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The file's bytes, or nothing when there is no file of that name.
inline std::optional<std::string> FileBytes(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names in the directory, sorted.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Types every answer of `answers` into its field, each ended by Enter, in the
// order the form asks for them.
inline void TypeAnswers(HeadlessDevice& device, const ApplicationAnswersRecord& answers) {
  const std::string_view in_order[] = {
      answers.Alias.View(),          answers.RealName.View(),   answers.ProgrammeUsed.View(),
      answers.PreviousGroups.View(), answers.Experience.View(), answers.Initials.View(),
      answers.EMailAddress.View(),   answers.Reason[0].View(),  answers.Reason[1].View(),
      answers.Reason[2].View(),      answers.Reason[3].View(),  answers.Reason[4].View()};
  for (std::string_view text : in_order) {
    device.TypeText(text);
    device.Type(KeyEvent{0x1C, 13});
  }
}

// The application file as its line table describes it, built by hand here
// and not from the writer's tables: per line the text before the answer,
// which answer follows, and the blanks after it in the ANSI, ASCII and VGA
// files and in the MUSICIAN file, with the lengths the table gives (without
// the answer) to check the counting.
inline std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}
inline std::string Hyphens(int count) {
  return std::string(static_cast<std::size_t>(count), '-');
}
// A label's words filled with blanks to 20 characters, then ": ".
inline std::string Label(std::string_view words) {
  return std::string(words) + Blanks(20 - static_cast<int>(words.size())) + ": ";
}
// A position word filled to 9 characters, then its mark.
inline std::string PositionLine(std::string_view word, bool chosen) {
  return std::string(word) + Blanks(9 - static_cast<int>(word.size())) +
         (chosen ? "[X]" : "[\xFA]");
}

enum class GoldenAnswer {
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
  kReason5
};

struct GoldenLine {
  std::string before;
  GoldenAnswer answer;
  int blanks;
  int musician_blanks;
  int length;  // before the CR LF, without the answer
  int musician_length;
};

// position: 1 ANSI, 2 ASCII, 3 VGA, 4 MUSICIAN.
inline std::vector<GoldenLine> GoldenLines(int position) {
  using A = GoldenAnswer;
  return {
      {"", A::kNone, 0, 0, 0, 0},
      {Blanks(16) + "Korvane Application Version 0.34", A::kNone, 3, 9, 51, 57},
      {Blanks(16) + Hyphens(32), A::kNone, 3, 9, 51, 57},
      {"", A::kNone, 51, 57, 51, 57},
      {"Personal Info", A::kNone, 38, 44, 51, 57},
      {Hyphens(13), A::kNone, 38, 44, 51, 57},
      {"", A::kNone, 51, 57, 51, 57},
      {Label("Name"), A::kAlias, 21, 27, 43, 49},
      {Label("Real Name"), A::kRealName, 17, 23, 39, 45},
      {Label("Programm Use"), A::kProgrammeUsed, 12, 18, 34, 40},
      {Label("Previous Experience"), A::kExperience, 10, 16, 32, 38},
      {Label("Initials"), A::kInitials, 17, 23, 39, 45},
      {Label("E-Mail Address"), A::kEMailAddress, 12, 18, 34, 40},
      {"", A::kNone, 51, 57, 51, 57},
      {"Position", A::kNone, 43, 49, 51, 57},
      {Hyphens(8), A::kNone, 43, 49, 51, 57},
      {PositionLine("ANSI", position == 1), A::kNone, 39, 45, 51, 57},
      {PositionLine("ASCII", position == 2), A::kNone, 39, 45, 51, 57},
      {PositionLine("VGA", position == 3), A::kNone, 39, 45, 51, 57},
      {PositionLine("MUSICIAN", position == 4), A::kNone, 39, 45, 51, 57},
      {"", A::kNone, 51, 51, 51, 51},
      {"Why you should consider this person over the", A::kNone, 7, 7, 51, 51},
      {"rest of competition", A::kNone, 32, 32, 51, 51},
      {Hyphens(44), A::kNone, 7, 7, 51, 51},
      {"", A::kReason1, 0, 0, 0, 0},
      {"", A::kReason2, 0, 0, 0, 0},
      {"", A::kReason3, 0, 0, 0, 0},
      {"", A::kReason4, 0, 0, 0, 0},
      {"", A::kReason5, 0, 0, 0, 0},
  };
}

inline std::string_view GoldenAnswerText(const ApplicationAnswersRecord& a, GoldenAnswer which) {
  switch (which) {
    case GoldenAnswer::kNone:
      return {};
    case GoldenAnswer::kAlias:
      return a.Alias.View();
    case GoldenAnswer::kRealName:
      return a.RealName.View();
    case GoldenAnswer::kProgrammeUsed:
      return a.ProgrammeUsed.View();
    case GoldenAnswer::kExperience:
      return a.Experience.View();
    case GoldenAnswer::kInitials:
      return a.Initials.View();
    case GoldenAnswer::kEMailAddress:
      return a.EMailAddress.View();
    case GoldenAnswer::kReason1:
      return a.Reason[0].View();
    case GoldenAnswer::kReason2:
      return a.Reason[1].View();
    case GoldenAnswer::kReason3:
      return a.Reason[2].View();
    case GoldenAnswer::kReason4:
      return a.Reason[3].View();
    case GoldenAnswer::kReason5:
      return a.Reason[4].View();
  }
  return {};
}

// The 29 lines without their CR LF.
inline std::vector<std::string> GoldenFileLines(int position, const ApplicationAnswersRecord& a) {
  std::vector<std::string> lines;
  for (const GoldenLine& line : GoldenLines(position)) {
    const int blanks = position == 4 ? line.musician_blanks : line.blanks;
    lines.push_back(line.before + std::string(GoldenAnswerText(a, line.answer)) + Blanks(blanks));
  }
  return lines;
}

inline std::string GoldenFile(int position, const ApplicationAnswersRecord& a) {
  std::string bytes;
  for (const std::string& line : GoldenFileLines(position, a)) bytes += line + "\r\n";
  return bytes;
}

// Splits a file at its CR LFs; what follows the last one is a line of its own.
inline std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::size_t end = bytes.find("\r\n"); end != std::string_view::npos;
       end = bytes.find("\r\n")) {
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  if (!bytes.empty()) lines.emplace_back(bytes);
  return lines;
}

}  // namespace korvane::testing_support
