// The command line: which argument decides, and the texts it prints.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// Puts argument lists through ReadCommandLine and checks the request and the rejected argument it
// reports, then measures the printed texts line by line. The table shows the rule: the first known
// option decides, but one unknown argument anywhere turns the whole line into a usage error.
struct CommandLineCase {
  std::vector<const char*> arguments;  // after the program's name
  CommandLineRequest request;
  // Empty for every accepted line. The case of an empty argument expects an empty text too, so
  // there only the request tells the two apart.
  std::string_view unknown = {};
};

TEST(CommandLine, TheFirstOptionDecidesAndAnyOtherArgumentIsAUsageError) {
  const CommandLineCase cases[] = {
      {{}, CommandLineRequest::kRun},
      {{"--help"}, CommandLineRequest::kUsage},
      {{"-h"}, CommandLineRequest::kUsage},
      {{"--version"}, CommandLineRequest::kVersion},
      {{"--version", "--help"}, CommandLineRequest::kVersion},
      {{"-h", "--version"}, CommandLineRequest::kUsage},
      {{"--window"}, CommandLineRequest::kRunInWindow},
      {{"--window", "--help"}, CommandLineRequest::kRunInWindow},
      {{"--version", "--window"}, CommandLineRequest::kVersion},
      // Mistyped, unknown or no option at all: never a run.
      {{"--windwo"}, CommandLineRequest::kUsageError, "--windwo"},
      {{"-V"}, CommandLineRequest::kUsageError, "-V"},
      {{"applicant"}, CommandLineRequest::kUsageError, "applicant"},
      {{"--help", "-x"}, CommandLineRequest::kUsageError, "-x"},
      {{"--window", "--HELP"}, CommandLineRequest::kUsageError, "--HELP"},
      {{"-"}, CommandLineRequest::kUsageError, "-"},
      {{"--"}, CommandLineRequest::kUsageError, "--"},
      {{""}, CommandLineRequest::kUsageError, ""},
  };
  for (const CommandLineCase& test : cases) {
    // The program's name takes the first place, so a line without arguments has a count of 1. No
    // null pointer follows the last argument; the count alone marks the end.
    std::vector<const char*> argv = {"korvane-appgen"};
    argv.insert(argv.end(), test.arguments.begin(), test.arguments.end());
    std::string shown;
    for (const char* argument : test.arguments) shown += std::string(" ") + argument;
    const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.request, test.request) << "korvane-appgen" << shown;
    EXPECT_EQ(line.unknown, test.unknown) << "korvane-appgen" << shown;
  }
}

TEST(CommandLine, TheTextsFitAnEightyColumnTerminal) {
  // A 41-character argument tests the width with text from the user. The string needs a name
  // because the loop holds only a view of it.
  const std::string error = UsageErrorText("--a-long-mistyped-option-of-forty-letters");
  for (const std::string_view text : {UsageText(), VersionText(), std::string_view(error)}) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      // The line end is not counted. A limit of 79 keeps the last column free.
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace korvane
