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
#include <utility>
#include <vector>

#include "application/answers.h"
#include "application/application_file.h"
#include "application/form.h"
#include "headless/headless_device.h"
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

inline std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}
inline std::string Hyphens(int count) {
  return std::string(static_cast<std::size_t>(count), '-');
}

// The application file of a position with `a`'s answers: the golden file
// fixtures/<position>.app, each answer's place marked by its field's name
// in braces ({Alias}, {Reason1}, ...) and the version's by {Version}.
inline std::string GoldenFile(int position, const ApplicationAnswersRecord& a) {
  static constexpr const char* kFixtures[] = {"ansi", "ascii", "vga", "musician"};
  const std::filesystem::path path = std::filesystem::path(KORVANE_SOURCE_DIR) /
                                     "tests/unit/fixtures" /
                                     (std::string(kFixtures[position - 1]) + ".app");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no golden file " + path.string());
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::pair<std::string_view, std::string_view> places[] = {
      {"{Version}", KORVANE_VERSION},
      {"{Alias}", a.Alias.View()},
      {"{RealName}", a.RealName.View()},
      {"{ProgrammeUsed}", a.ProgrammeUsed.View()},
      {"{Experience}", a.Experience.View()},
      {"{Initials}", a.Initials.View()},
      {"{EMailAddress}", a.EMailAddress.View()},
      {"{Reason1}", a.Reason[0].View()},
      {"{Reason2}", a.Reason[1].View()},
      {"{Reason3}", a.Reason[2].View()},
      {"{Reason4}", a.Reason[3].View()},
      {"{Reason5}", a.Reason[4].View()},
  };
  for (const auto& [mark, text] : places) {
    const std::size_t at = bytes.find(mark);
    if (at == std::string::npos)
      throw std::runtime_error("no " + std::string(mark) + " in " + path.string());
    bytes.replace(at, mark.size(), text);
  }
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

// The 29 lines of GoldenFile without their CR LF.
inline std::vector<std::string> GoldenFileLines(int position, const ApplicationAnswersRecord& a) {
  return SplitLines(GoldenFile(position, a));
}

}  // namespace korvane::testing_support
