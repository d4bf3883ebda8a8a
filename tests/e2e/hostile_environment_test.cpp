// The real program where the process's limits are hostile: a file size limit
// far below what the sound server's client wants for its shared memory, and
// an open-files limit that leaves the audio libraries no descriptor. The
// default audio path throughout, as a user has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../unit/application_test_support.h"
#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

std::string Why(const PtyTerminal& term) {
  return "screen:\n" + term.ScreenText() + "stderr: " + term.StandardError();
}

// The program under `prlimit` with the given limit, in a clean environment
// that leaves the audio libraries to their defaults.
RunOptions Limited(const std::string& limit) {
  RunOptions options;
  options.binary = "/usr/bin/prlimit";
  options.args = {limit, "--", KORVANE_BINARY};
  return options;
}

TEST(HostileLimits, AFileSizeLimitEndsTheRunAtTheFileWithError101) {
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit here";
  // Less than the application file's 1146 bytes.
  PtyTerminal term(Limited("--fsize=1024"));
  ASSERT_TRUE(term.WaitForText("smash enter", 20s)) << Why(term);
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("applying for", 30s)) << Why(term);
  term.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.WaitForText("alias", 30s)) << Why(term);
  for (int answer = 0; answer < 20 && !term.FindText("Generating"); ++answer) {
    term.TypeText("ab");
    term.PressKey(VTERM_KEY_ENTER);
    term.WaitForText("Generating", 500ms);
  }
  const auto status = term.WaitForExit(60s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, std::nullopt) << "killed by signal " << status->signal.value_or(0);
  EXPECT_EQ(status->exit_code, 101) << Why(term);
  EXPECT_TRUE(term.FindText("Runtime error 101 at 0002:01")) << Why(term);
  const auto file = testing_support::FileBytes(term.WorkingDirectory() + "/ab-kvapp.app");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 1024u) << "what was written up to the limit stays";
  EXPECT_EQ(term.StandardError(), "");
}

class HostileOpenFiles : public ::testing::TestWithParam<int> {};

// With 4 descriptors only the terminal's three and one more fit: no room to
// silence standard error, so no sound. With 5 or 6, the audio libraries get
// what is left and fail to read their configuration, to no one's screen.
TEST_P(HostileOpenFiles, NothingButTheProgramWritesOnTheTerminal) {
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit here";
  PtyTerminal term(Limited("--nofile=" + std::to_string(GetParam())));
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  PtyTerminal::Sleep(1500ms);  // the sound libraries' threads have had their go
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_EQ(term.StandardError(), "");
  EXPECT_FALSE(term.FindText("ALSA")) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
}

INSTANTIATE_TEST_SUITE_P(Limits, HostileOpenFiles, ::testing::Values(4, 5, 6, 8));

}  // namespace
}  // namespace korvane::e2e
