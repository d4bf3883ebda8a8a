// The program as it is installed: `cmake --install` into a temporary prefix,
// then a whole run of the installed binary; the installed README's links
// lead to files; the manual page renders without warnings; the Debian package
// names its runtime libraries, would install, and lintian finds nothing wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "harness/pty_terminal.h"
#include "harness/shell.h"

namespace korvane::e2e {
namespace {

namespace fs = std::filesystem;

// cmake --install and cpack are both pointed here, so the binary has to lie at the top of the
// build tree.
const fs::path kBuildDir = fs::path(KORVANE_BINARY).parent_path();

// A uniquely named directory that lasts as long as its scope. A failed ASSERT returns from the
// test early, and the destructor still removes the contents; the error code keeps remove_all()
// from throwing there.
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

CommandResult InstallInto(const fs::path& prefix) {
  return Shell("cmake --install '" + kBuildDir.string() + "' --prefix '" + prefix.string() + "'");
}

// Builds the Debian package into `out`; the path of the .deb, or empty.
fs::path BuildPackage(const fs::path& out, std::string& log) {
  // cpack reads its configuration from the current directory, hence the cd; -B sends the package
  // to `out`.
  const CommandResult pack =
      Shell("cd '" + kBuildDir.string() + "' && cpack -G DEB -B '" + out.string() + "'");
  // The log is stored before the exit code is looked at, so a caller can print it when the
  // returned path is empty.
  log = pack.output;
  if (ExitCode(pack) != 0) return {};
  // The first .deb in directory order is taken, so `out` should hold none beforehand.
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() == ".deb") return entry.path();
  }
  return {};
}

// The && chain gives status 0 only if all three tools are found; one missing tool is enough for
// the package tests to be skipped.
bool HavePackagingTools() {
  return Shell("command -v cpack && command -v dpkg-deb && command -v dpkg-shlibdeps").status == 0;
}

TEST(Install, TheInstalledProgramRunsFromStartToFile) {
  TemporaryDirectory prefix;
  const CommandResult install = InstallInto(prefix.Path());
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path binary = prefix.Path() / "games" / "korvane-appgen";
  ASSERT_TRUE(fs::exists(binary));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/man/man6/korvane-appgen.6.gz"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/doc/korvane-appgen/README.md"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/doc/korvane-appgen/LICENSE"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/doc/korvane-appgen/copyright"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/doc/korvane-appgen/changelog.gz"));
  EXPECT_TRUE(fs::exists(prefix.Path() / "share/icons/hicolor/64x64/apps/korvane-appgen.png"));
  std::ifstream desktop_entry(prefix.Path() / "share/applications/korvane-appgen.desktop");
  const std::string entry((std::istreambuf_iterator<char>(desktop_entry)), {});
  // The newlines on both sides pin the whole line: a TryExec= line or an extra argument after
  // --window would not match.
  EXPECT_NE(entry.find("\nExec=korvane-appgen --window\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=korvane-appgen\n"), std::string::npos) << entry;

  RunOptions options;
  options.binary = binary.string();
  // Names no SDL audio driver, so SDL opens no sound device and the run does not depend on the
  // machine's audio.
  options.env = {"SDL_AUDIODRIVER=none-on-this-machine"};
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText("smash enter", 30s)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", 30s)) << term.ScreenText();
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("alias", 30s)) << term.ScreenText();
  PtyTerminal::Sleep(4000ms);
  for (int field = 1; field <= 12; ++field) {
    // Only the sixth field, the initials, gets text; the other eleven are passed with Enter alone.
    // The initials also name the file: "IN" gives IN-kvapp.app.
    if (field == 6) term.TypeText("IN");
    term.PressKey(VTERM_KEY_ENTER);
    PtyTerminal::Sleep(100ms);
  }
  EXPECT_EQ(term.WaitForExitCode(60s), 0) << term.ScreenText();
  const fs::path file = fs::path(term.WorkingDirectory()) / "IN-kvapp.app";
  ASSERT_TRUE(fs::exists(file)) << term.ScreenText();
  // The two typed letters come on top of the 1146 bytes, 1148 in all.
  EXPECT_EQ(fs::file_size(file), 1146u + 2u);
}

TEST(Install, TheInstalledReadmeLinksLeadToFiles) {
  TemporaryDirectory prefix;
  const CommandResult install = InstallInto(prefix.Path());
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path docs = prefix.Path() / "share/doc/korvane-appgen";
  std::ifstream readme(docs / "README.md");
  ASSERT_TRUE(readme.is_open());
  std::stringstream text;
  text << readme.rdbuf();
  const std::string markdown = text.str();

  // Markdown links and pictures: [text](target) and ![text](target).
  const std::regex link(R"(\]\(([^)\s]+)\))");
  int pictures = 0;
  for (auto match = std::sregex_iterator(markdown.begin(), markdown.end(), link);
       match != std::sregex_iterator(); ++match) {
    // The first group is the bare target: from ![Title](docs/title.png) it takes docs/title.png,
    // which is then looked up beside the installed README.
    const std::string target = (*match)[1];
    // Web addresses and links within the page have no file to find. front() is valid because the
    // pattern demands at least one character.
    if (target.find("://") != std::string::npos || target.front() == '#') continue;
    EXPECT_TRUE(fs::exists(docs / target)) << target << " is not installed beside the README";
    if (target.ends_with(".png")) ++pictures;
  }
  // The count also guards the loop itself: with no link matched, every check above would pass
  // without having run. Adding or removing a picture in the README means changing it.
  EXPECT_EQ(pictures, 7) << "the four screens, the title fading in, the window and the web page";
}

TEST(Install, TheManualPageRendersWithoutWarnings) {
  if (Shell("command -v man").status != 0) GTEST_SKIP() << "man is not installed";
  const CommandResult page = Shell("MANWIDTH=80 man --warnings -l '" KORVANE_SOURCE_DIR
                                   "/docs/korvane-appgen.6' 2>&1 >/dev/null");
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.output, "") << "warnings from the manual page";
  // This run keeps the rendered page; MANWIDTH fixes the line width whatever terminal the tests
  // are started from.
  const CommandResult text =
      Shell("MANWIDTH=80 man -l '" KORVANE_SOURCE_DIR "/docs/korvane-appgen.6'");
  EXPECT_NE(text.output.find("EXIT STATUS"), std::string::npos) << text.output;
}

TEST(Install, TheDebianPackageDeclaresItsRuntimeLibraries) {
  if (!HavePackagingTools())
    GTEST_SKIP() << "cpack or the Debian packaging tools are not installed";
  TemporaryDirectory out;
  std::string log;
  const fs::path deb = BuildPackage(out.Path(), log);
  ASSERT_FALSE(deb.empty()) << log;
  const CommandResult info = Shell("dpkg-deb -I '" + deb.string() + "'");
  EXPECT_NE(info.output.find("Depends:"), std::string::npos) << info.output;
  // Library names are matched by their beginning, since Debian's package names go on with version
  // parts, as in libsdl2-2.0-0.
  EXPECT_NE(info.output.find("libadplug"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("libsdl2"), std::string::npos) << info.output;
  const CommandResult contents = Shell("dpkg-deb -c '" + deb.string() + "'");
  // Inside the package the paths start at ./usr, whereas InstallInto() puts games/ and share/
  // directly under its prefix.
  EXPECT_NE(contents.output.find("./usr/games/korvane-appgen"), std::string::npos);
  EXPECT_NE(contents.output.find("./usr/share/man/man6/korvane-appgen.6.gz"), std::string::npos);
  // Every dependency resolves on this machine (a dry run changes nothing).
  if (Shell("command -v apt-get").status == 0) {
    // The slashes in the path make apt-get take it as a package file and not as a name to look up.
    const CommandResult dry = Shell("apt-get install -s '" + deb.string() + "'");
    EXPECT_EQ(dry.status, 0) << dry.output;
  }
}

// lintian checks the package against Debian's policy: every error and every
// warning fails (its notes for information do not).
TEST(Install, LintianPassesTheDebianPackage) {
  if (!HavePackagingTools())
    GTEST_SKIP() << "cpack or the Debian packaging tools are not installed";
  // Missing lintian fails the test, unlike the missing packaging tools above, which only skip it.
  ASSERT_EQ(Shell("command -v lintian").status, 0)
      << "lintian is missing: scripts/setup installs it";
  TemporaryDirectory out;
  std::string log;
  const fs::path deb = BuildPackage(out.Path(), log);
  ASSERT_FALSE(deb.empty()) << log;
  // A display limit of 0 lifts lintian's cap on repeated tags, so the failure message lists each
  // occurrence.
  const CommandResult lint =
      Shell("lintian --fail-on error,warning --tag-display-limit 0 '" + deb.string() + "'");
  EXPECT_EQ(ExitCode(lint), 0) << lint.output;
  // Looks for E: or W: at the start of a line, either at the start of the text or after a newline;
  // a line starting with I: does not match. This reads the printed report, independently of the
  // exit code.
  const std::regex complaint(R"((^|\n)[EW]: )");
  EXPECT_FALSE(std::regex_search(lint.output, complaint)) << lint.output;

  // lintian lets a long description through that package managers would
  // show verbatim: every line after the synopsis has exactly one blank.
  const CommandResult description = Shell("dpkg-deb -f '" + deb.string() + "' Description");
  std::istringstream lines(description.output);
  std::string line;
  // Asked for one field, dpkg-deb prints its value without the field name, so the first line is
  // the synopsis and is dropped here.
  std::getline(lines, line);
  int paragraph_lines = 0;
  while (std::getline(lines, line)) {
    // One leading blank marks text that may be rewrapped, two or more mark verbatim lines. The "
    // ." that separates paragraphs passes as well.
    EXPECT_TRUE(line.starts_with(" ") && !line.starts_with("  ")) << '"' << line << '"';
    ++paragraph_lines;
  }
  // Without this, a description consisting of the synopsis alone would pass, as the loop would
  // have nothing to check.
  EXPECT_GE(paragraph_lines, 2) << description.output;
}

}  // namespace
}  // namespace korvane::e2e
