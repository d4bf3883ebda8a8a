// The command line outside a terminal: --help and --version print and end
// with 0 without needing one (a run would refuse to start there); any other
// argument is a usage error, told on stderr with the usage, exit code 2.
#include <gtest/gtest.h>

#include <string>

#include "harness/shell.h"

namespace korvane::e2e {
namespace {

struct OptionCase {
  std::string arguments;
  int exit_code;
  std::string first_line;
};

TEST(CommandLine, PrintsUsageAndVersionWithoutATerminal) {
  const OptionCase cases[] = {
      {"--help", 0, "Usage: korvane-appgen [--window | --help | -h | --version]"},
      {"-h", 0, "Usage: korvane-appgen [--window | --help | -h | --version]"},
      {"--version", 0, "korvane-appgen " KORVANE_VERSION},
      {"--colour 16 --version", 2, "korvane-appgen: unknown option '--colour'"},
      {"--windwo", 2, "korvane-appgen: unknown option '--windwo'"},
      {"-V", 2, "korvane-appgen: unknown option '-V'"},
      {"", 1,
       "korvane-appgen: standard input and output must be a terminal; on a desktop, "
       "--window opens a window instead"},
  };
  for (const OptionCase& test : cases) {
    // A session of its own, standard output a pipe: no terminal anywhere,
    // and no display for a window either.
    const CommandResult result =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY setsid -w '" KORVANE_BINARY "' " + test.arguments +
              " </dev/null");
    SCOPED_TRACE("korvane-appgen " + test.arguments);
    EXPECT_EQ(ExitCode(result), test.exit_code) << result.output;
    EXPECT_EQ(result.output.substr(0, result.output.find('\n')), test.first_line);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "an escape sequence was written";
  }
}

TEST(CommandLine, AnUnknownOptionIsAUsageErrorOnStandardError) {
  const std::string run = "'" KORVANE_BINARY "' --windwo </dev/null";
  const CommandResult out = Shell("{ " + run + " 2>/dev/null; }");
  EXPECT_EQ(ExitCode(out), 2);
  EXPECT_EQ(out.output, "") << "nothing on standard output";
  const CommandResult err = Shell("{ " + run + " 2>&1 >/dev/null; }");
  EXPECT_EQ(err.output.substr(0, err.output.find('\n')),
            "korvane-appgen: unknown option '--windwo'");
  EXPECT_NE(err.output.find("Usage: korvane-appgen [--window | --help | -h | --version]\n"),
            std::string::npos)
      << err.output;
}

TEST(CommandLine, AFailedWriteOfTheUsageIsAnError) {
  const CommandResult result = Shell("{ '" KORVANE_BINARY "' --help </dev/null >/dev/full; }");
  EXPECT_EQ(ExitCode(result), 1);
  EXPECT_NE(result.output.find("korvane-appgen: standard output"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace korvane::e2e
