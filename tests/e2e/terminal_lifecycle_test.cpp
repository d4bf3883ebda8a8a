// Start-up refusals, signals that end or suspend the program, Ctrl+Break and
// resizing: the terminal is always given back as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "harness/pty_terminal.h"

namespace korvane::e2e {
namespace {

std::string Why(const PtyTerminal& term) {
  return "screen:\n" + term.ScreenText() + "stderr: " + term.StandardError();
}

// Every frame that holds the display lets it go, and nothing else does.
void ExpectSyncInPairs(const std::string& out) {
  EXPECT_EQ(Occurrences(out, "\x1b[?2026h"), Occurrences(out, "\x1b[?2026l"));
}

struct RefusalCase {
  const char* name;
  RunOptions options;
  std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TerminalRefusal, OneLineOnStderrAndExitCode1) {
  const RefusalCase& c = GetParam();
  PtyTerminal term(c.options);
  EXPECT_EQ(term.WaitForExitCode(10s), 1);
  const std::string error = term.StandardError();
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_EQ(term.Output(), "") << "nothing reaches the terminal";
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TerminalRefusal,
    ::testing::Values(
        RefusalCase{"TooNarrow",
                    {.columns = 79, .rows = 25},
                    "the terminal is 79 x 25 characters; it needs at least 80 x 25"},
        RefusalCase{"TooLow", {.columns = 80, .rows = 24}, "the terminal is 80 x 24 characters"},
        RefusalCase{"InputNotATerminal", {.stdin_is_terminal = false}, "must be a terminal"},
        RefusalCase{"OutputNotATerminal", {.stdout_is_terminal = false}, "must be a terminal"}),
    [](const auto& info) { return std::string(info.param.name); });

class TerminalEndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminalEndingSignal, GivesTheTerminalBackAndLeavesTheScreen) {
  PtyTerminal term({.columns = 100, .rows = 30});
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  PtyTerminal::Sleep(500ms);
  // Keys typed while the program cannot read them, then the signal: the
  // keys were meant for the program and must not reach the shell.
  term.Signal(SIGSTOP);
  ASSERT_TRUE(WaitUntil([&] { return term.Stopped(); }, 5s));
  term.SendBytes("typed ahead");
  ASSERT_TRUE(WaitUntil([&] { return term.PendingInput() == 11; }, 5s));
  // To the program's own thread, as a fault in it would come (the sound
  // library's threads leave the fault signals unblocked).
  syscall(SYS_tgkill, term.Pid(), term.Pid(), GetParam());
  term.Signal(SIGCONT);
  const auto status = term.WaitForExit(10s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, GetParam()) << "the signal still ends the program";
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()))
      << DescribeTtyModes(term.CurrentTermios());
  EXPECT_TRUE(term.Cursor().visible);
  EXPECT_TRUE(term.FindText("smash enter to continue")) << Why(term);
  EXPECT_NE(term.Output().find("\x1b[0m\x1b[?25h", term.Output().rfind("\x1b[?2026l")),
            std::string::npos);
  EXPECT_EQ(term.TakePendingInput(), "") << "typed bytes left for the shell";
  ExpectSyncInPairs(term.Output());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalEndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A terminal that has stopped reading (a frozen terminal, a suspended SSH
// client) cannot hold the way out: the leave bytes are given up on after a
// short wait, a second signal is not held back, and the modes come back
// whether or not the bytes went out.
TEST(TerminalLifecycle, AnEndingSignalEndsTheRunWhileTheTerminalReadsNothing) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  term.PauseReading(true);
  PtyTerminal::Sleep(1500ms);  // the fade-in's frames fill the pty and stop
  term.Signal(SIGTERM);
  PtyTerminal::Sleep(200ms);
  term.Signal(SIGTERM);
  const auto status = term.WaitForExit(5s);
  ASSERT_TRUE(status) << "still running: the way out waits on the terminal";
  EXPECT_EQ(status->signal, SIGTERM);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()))
      << DescribeTtyModes(term.CurrentTermios());
}

// A signal that ends the run in the middle of a fade over a slow or a far
// link: the status requests already on their way are answered after the
// program has gone, and those answers must not reach the shell as typed
// text. A hang-up means nobody is left to answer: it is not waited for.
struct FadeCutCase {
  const char* name;
  RunOptions options;
  int signal_number;
};

void PrintTo(const FadeCutCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalFadeCut : public ::testing::TestWithParam<FadeCutCase> {};

TEST_P(TerminalFadeCut, LeavesNoAnswerForTheShell) {
  const FadeCutCase& c = GetParam();
  PtyTerminal term(c.options);
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 30s)) << Why(term);
  PtyTerminal::Sleep(1500ms);  // well into the fade-in
  term.Signal(c.signal_number);
  const auto status = term.WaitForExit(10s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(status->signal, c.signal_number);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()))
      << DescribeTtyModes(term.CurrentTermios());
  // Whatever was still on its way has reached the terminal by now; the
  // shell's modes would echo an answer, then hand it over.
  PtyTerminal::Sleep(500ms);
  EXPECT_FALSE(term.FindText("^[[0n")) << Why(term);
  EXPECT_EQ(term.TakePendingInput(), "") << "an answer left for the shell";
  EXPECT_TRUE(term.Cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Links, TerminalFadeCut,
    ::testing::Values(FadeCutCase{"TermOnASlowLink", {.read_bytes_per_second = 20000}, SIGTERM},
                      FadeCutCase{"TermOnAFarLink", {.latency = 200ms}, SIGTERM},
                      FadeCutCase{"TermOnASlowFarLink",
                                  {.read_bytes_per_second = 50000, .latency = 200ms},
                                  SIGTERM},
                      FadeCutCase{"QuitOnASlowLink", {.read_bytes_per_second = 20000}, SIGQUIT}),
    [](const auto& info) { return std::string(info.param.name); });

// Signals that come in bursts while the run ends on a Ctrl+Break: continues
// must not take the terminal again once it is given back, and Ctrl+C typed
// after the shell's modes are back must not replace the exit code.
struct EndingBurstCase {
  const char* name;
  std::function<void(PtyTerminal&)> burst;  // one shot of the burst
  // A slow link keeps the pty full, so the way out waits for room as it goes.
  std::size_t read_bytes_per_second = 0;
};

void PrintTo(const EndingBurstCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalEndingBurst : public ::testing::TestWithParam<EndingBurstCase> {};

TEST_P(TerminalEndingBurst, EndsWith255AndTheTerminalAsFound) {
  PtyTerminal term({.read_bytes_per_second = GetParam().read_bytes_per_second});
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  term.TypeChar('c', VTERM_MOD_CTRL);
  // A few every millisecond until the program has ended; each continue
  // repaints, so over the slow link the end takes a while.
  const auto end = std::chrono::steady_clock::now() + 90s;
  while (term.Running() && std::chrono::steady_clock::now() < end) {
    GetParam().burst(term);
    std::this_thread::sleep_for(20us);
  }
  const auto status = term.WaitForExit(10s);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, std::nullopt) << "killed by signal " << status->signal.value_or(0);
  EXPECT_EQ(status->exit_code, 255) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()))
      << DescribeTtyModes(term.CurrentTermios());
  const std::string out = term.Output();
  EXPECT_EQ(out.find("\x1b[?1h", out.find("\x1b[?1l")), std::string::npos)
      << "cursor-key mode switched on again after the way out";
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, TerminalEndingBurst,
    ::testing::Values(EndingBurstCase{"Continues",
                                      [](PtyTerminal& t) {
                                        for (int i = 0; i < 10; ++i) t.Signal(SIGCONT);
                                      },
                                      20000},
                      EndingBurstCase{"CtrlC", [](PtyTerminal& t) { t.SendBytes("\x03"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalLifecycle, CtrlBreakEndsWith255AndTheTerminalAsFound) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_TRUE(term.FindText("^C")) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
  EXPECT_TRUE(term.Cursor().visible);
  ExpectSyncInPairs(term.Output());
}

TEST(TerminalLifecycle, SigintIsCtrlBreak) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  term.Signal(SIGINT);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
  ExpectSyncInPairs(term.Output());
}

TEST(TerminalLifecycle, StopAndContinueRetakeTheTerminalAndRepaint) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  PtyTerminal::Sleep(300ms);
  const termios raw = term.CurrentTermios();
  EXPECT_FALSE(SameTtyModes(term.TermiosAtStart(), raw));
  // Without a job-control shell the kernel ignores SIGTSTP; SIGSTOP stops for real.
  term.Signal(SIGTSTP);
  PtyTerminal::Sleep(300ms);
  EXPECT_TRUE(SameTtyModes(raw, term.CurrentTermios())) << "taken again after the ignored stop";
  term.Signal(SIGSTOP);
  PtyTerminal::Sleep(300ms);
  const std::size_t output_before = term.Output().size();
  term.Signal(SIGCONT);
  PtyTerminal::Sleep(500ms);
  EXPECT_TRUE(SameTtyModes(raw, term.CurrentTermios()));
  EXPECT_NE(term.Output().find("\x1b[2J", output_before), std::string::npos) << "repainted";
  EXPECT_TRUE(term.FindText("smash enter to continue")) << Why(term);
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
  ExpectSyncInPairs(term.Output());
}

TEST(TerminalLifecycle, TooSmallShowsANoticeAndGrowingBackRepaints) {
  PtyTerminal term;
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  term.Resize(60, 20);
  ASSERT_TRUE(term.WaitForText("Please make the terminal at least 80 x 25", 10s)) << Why(term);
  EXPECT_TRUE(term.WaitForText("60 x 20", 10s)) << "the current size, wrapped: " << Why(term);
  EXPECT_FALSE(term.FindText("smash enter"));
  // Narrower still: the notice takes as many rows as it needs.
  term.Resize(20, 10);
  EXPECT_TRUE(term.WaitForText("20 x 10", 10s)) << Why(term);
  EXPECT_TRUE(term.FindText("80 x 25")) << Why(term);
  term.Resize(80, 25);
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 10s)) << Why(term);
  EXPECT_FALSE(term.FindText("Please make"));
  EXPECT_EQ(term.FindText("generator v" KORVANE_VERSION), (std::pair{17, 19}));
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
}

struct StartingSizeCase {
  const char* name;
  int columns, rows;
};

void PrintTo(const StartingSizeCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalStartingSize : public ::testing::TestWithParam<StartingSizeCase> {};

// A terminal that reports 0 x 0 at first (one that has not learnt its size
// yet), or less than the screen (one opened at the size asked for that
// starts the program before its first resize has reached the pty), is given
// a moment to report a real one: the run then goes ahead at that size, with
// no notice and no refusal in between.
TEST_P(TerminalStartingSize, WaitsForTheFirstResize) {
  PtyTerminal term({.columns = GetParam().columns, .rows = GetParam().rows});
  PtyTerminal::Sleep(300ms);
  term.Resize(80, 25);
  ASSERT_TRUE(term.WaitForText("smash enter to continue", 20s)) << Why(term);
  EXPECT_EQ(term.Output().find("Please make"), std::string::npos);
  EXPECT_EQ(term.StandardError(), "");
  term.TypeChar('c', VTERM_MOD_CTRL);
  EXPECT_EQ(term.WaitForExitCode(20s), 255) << Why(term);
  EXPECT_TRUE(SameTtyModes(term.TermiosAtStart(), term.CurrentTermios()));
}

INSTANTIATE_TEST_SUITE_P(StartingSizes, TerminalStartingSize,
                         ::testing::Values(StartingSizeCase{"ZeroByZero", 0, 0},
                                           StartingSizeCase{"OneRowShort", 80, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::e2e
