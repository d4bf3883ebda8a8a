// The program as it is installed: `cmake --install` into a temporary prefix,
// then a whole run of the installed binary; the manual page renders without
// warnings; the Debian package names its runtime libraries and would install.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kBuildDir = fs::path(KORVANE_BINARY).parent_path();

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

CommandResult Shell(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
  result.status = pclose(pipe);
  return result;
}

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "korvane-install-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST(Install, TheInstalledProgramRunsFromStartToFile) {
  TemporaryDirectory prefix;
  const CommandResult install = Shell("cmake --install '" + kBuildDir.string() + "' --prefix '" +
                                      prefix.Path().string() + "'");
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path binary = prefix.Path() / "bin" / "korvane-appgen";
  ASSERT_TRUE(fs::exists(binary));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/man/man6/korvane-appgen.6"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/doc/korvane-appgen/README.md"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/doc/korvane-appgen/LICENSE"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/icons/hicolor/64x64/apps/korvane-appgen.png"));
  std::ifstream desktop_entry(prefix.Path() / "share/applications/korvane-appgen.desktop");
  const std::string entry((std::istreambuf_iterator<char>(desktop_entry)), {});
  EXPECT_NE(entry.find("\nExec=korvane-appgen --window\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=korvane-appgen\n"), std::string::npos) << entry;

  RunOptions options;
  options.binary = binary.string();
  options.env = {"SDL_AUDIODRIVER=none-on-this-machine"};
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText("smash enter", 30s)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", 30s)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("alias", 30s)) << term.ScreenText();
  PtyTerminal::Sleep(4000ms);
  for (int field = 1; field <= 12; ++field) {
    if (field == 6) term.TypeText("IN");
    term.PressKey(VTERM_KEY_ENTER);
    PtyTerminal::Sleep(100ms);
  }
  EXPECT_EQ(term.WaitForExitCode(60s), 0) << term.ScreenText();
  const fs::path file = fs::path(term.WorkingDirectory()) / "IN-kvapp.app";
  ASSERT_TRUE(fs::exists(file)) << term.ScreenText();
  EXPECT_EQ(fs::file_size(file), 1146u + 2u);
}

TEST(Install, TheManualPageRendersWithoutWarnings) {
  if (Shell("command -v man").status != 0) GTEST_SKIP() << "man is not installed";
  const CommandResult page = Shell("MANWIDTH=80 man --warnings -l '" KORVANE_SOURCE_DIR
                                   "/docs/korvane-appgen.6' 2>&1 >/dev/null");
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.output, "") << "warnings from the manual page";
  const CommandResult text =
      Shell("MANWIDTH=80 man -l '" KORVANE_SOURCE_DIR "/docs/korvane-appgen.6'");
  EXPECT_NE(text.output.find("EXIT STATUS"), std::string::npos) << text.output;
}

TEST(Install, TheDebianPackageDeclaresItsRuntimeLibraries) {
  if (Shell("command -v cpack && command -v dpkg-deb && command -v dpkg-shlibdeps").status != 0) {
    GTEST_SKIP() << "cpack or the Debian packaging tools are not installed";
  }
  TemporaryDirectory out;
  const CommandResult pack =
      Shell("cd '" + kBuildDir.string() + "' && cpack -G DEB -B '" + out.Path().string() + "'");
  ASSERT_EQ(pack.status, 0) << pack.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(out.Path())) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << pack.output;
  const CommandResult info = Shell("dpkg-deb -I '" + deb.string() + "'");
  EXPECT_NE(info.output.find("Depends:"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("libadplug"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("libsdl2"), std::string::npos) << info.output;
  const CommandResult contents = Shell("dpkg-deb -c '" + deb.string() + "'");
  EXPECT_NE(contents.output.find("./usr/bin/korvane-appgen"), std::string::npos);
  EXPECT_NE(contents.output.find("./usr/share/man/man6/korvane-appgen.6"), std::string::npos);
  // Every dependency resolves on this machine (a dry run changes nothing).
  if (Shell("command -v apt-get").status == 0) {
    const CommandResult dry = Shell("apt-get install -s '" + deb.string() + "'");
    EXPECT_EQ(dry.status, 0) << dry.output;
  }
}

}  // namespace
}  // namespace korvane::e2e
