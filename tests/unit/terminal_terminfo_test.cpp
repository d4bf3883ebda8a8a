// Reading 24-bit colour support from compiled terminfo entries, made here by
// the system's terminfo compiler.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "terminal/terminfo.h"

namespace korvane {
namespace {

// Compiles small terminfo sources with tic into a temporary directory and checks what the reader
// makes of them. The fixture creates the directory before each test and removes it after. Compile
// leaves the entry on disk as well as returning its bytes, and the FIFO test relies on that file
// being found through the environment. The search order is tested without the fixture, since it
// needs no files.
class TerminfoEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tic here";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/korvane-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // dir_ is still empty when SetUp skipped, and there is nothing to remove then.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // Compiles `source` and returns the entry's bytes.
  std::string Compile(const std::string& name, const std::string& source) {
    const std::string file = dir_ + "/" + name + ".src";
    std::ofstream(file) << name << "|test entry,\n\t" << source << "\n";
    // Without -x tic drops extended names such as Tc, and the entries would lose what is being
    // tested.
    const std::string command = "tic -x -o " + dir_ + " " + file + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir_ + "/" + name[0] + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string dir_;
};

TEST_F(TerminfoEntries, RgbOrTcMeansTrueColour) {
  struct Case {
    const char* name;
    const char* source;
    bool true_colour;
  };
  // RGB counts as a flag or as a number, while a trailing @ cancels a capability and must read as
  // absent.
  const Case cases[] = {
      {"kv-rgb", "am, cols#80, colors#256, RGB,", true},
      {"kv-tc", "am, cols#80, Tc,", true},
      {"kv-rgb-number", "am, cols#80, RGB#8,", true},
      {"kv-other-ext", "am, cols#80, XT, Ss=\\E[%p1%d q,", false},
      {"kv-plain", "am, cols#80, colors#256, setaf=\\E[38;5;%p1%dm,", false},
      {"kv-rgb-off", "am, cols#80, RGB@, Tc@, XT,", false},
  };
  for (const Case& c : cases) {
    const std::string entry = Compile(c.name, c.source);
    ASSERT_FALSE(entry.empty()) << c.name;
    EXPECT_EQ(EntryHasTrueColour(entry), c.true_colour) << c.name;
    // Cut short anywhere, it says nothing and reads nothing out of bounds.
    for (std::size_t length = 0; length < entry.size(); length += 7) {
      EntryHasTrueColour(std::string_view(entry).substr(0, length));
    }
  }
  EXPECT_FALSE(EntryHasTrueColour("not a terminfo entry at all"));
}

TEST_F(TerminfoEntries, OnlyARegularFileIsReadAsAnEntry) {
  // A FIFO at the first place looked in must not hold the program: it is
  // passed over like a missing file, and the entry further down counts.
  const std::string entry = Compile("kv-fifo", "am, cols#80, RGB,");
  ASSERT_FALSE(entry.empty());
  const std::string fifo_dir = dir_ + "/first";
  std::filesystem::create_directories(fifo_dir + "/k");
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(mkfifo((fifo_dir + "/k/kv-fifo").c_str(), 0644), 0);
  setenv("TERMINFO", fifo_dir.c_str(), 1);
  setenv("TERMINFO_DIRS", dir_.c_str(), 1);
  EXPECT_TRUE(TerminfoHasTrueColour("kv-fifo")) << "the FIFO was passed over";
  unsetenv("TERMINFO");
  unsetenv("TERMINFO_DIRS");
}

TEST(Terminfo, CandidatesFollowTheSearchOrderAndStayInTheirDirectories) {
  // Each directory is tried by the name's first letter and then by that letter's hex code, 78 for
  // x. The empty element in "/a::/b" stands for the system directory, hence /usr/share/terminfo
  // between /a and /b.
  const auto candidates = TerminfoCandidates("xterm-direct", "/opt/ti", "/home/u", "/a::/b");
  ASSERT_GE(candidates.size(), 4u);
  EXPECT_EQ(candidates[0], "/opt/ti/x/xterm-direct");
  EXPECT_EQ(candidates[1], "/opt/ti/78/xterm-direct");
  EXPECT_EQ(candidates[2], "/home/u/.terminfo/x/xterm-direct");
  EXPECT_EQ(candidates[4], "/a/x/xterm-direct");
  EXPECT_EQ(candidates[6], "/usr/share/terminfo/x/xterm-direct");
  EXPECT_EQ(candidates[8], "/b/x/xterm-direct");
  EXPECT_EQ(candidates.back(), "/usr/share/terminfo/78/xterm-direct");
  EXPECT_TRUE(TerminfoCandidates("../../etc/passwd", nullptr, nullptr, nullptr).empty());
  EXPECT_TRUE(TerminfoCandidates("..", nullptr, nullptr, nullptr).empty());
  EXPECT_TRUE(TerminfoCandidates("", nullptr, nullptr, nullptr).empty());
}

}  // namespace
}  // namespace korvane
