// The command line: which argument decides, and the texts it prints.
#include "program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

struct CommandLineCase {
  std::vector<const char*> arguments;  // after the program's name
  CommandLineRequest request;
};

TEST(CommandLine, TheFirstOptionDecidesAndOtherArgumentsAreIgnored) {
  const CommandLineCase cases[] = {
      {{}, CommandLineRequest::kRun},
      {{"applicant"}, CommandLineRequest::kRun},
      {{"-x", "--helpme", "-help", "--HELP", "-"}, CommandLineRequest::kRun},
      {{"--help"}, CommandLineRequest::kUsage},
      {{"-h"}, CommandLineRequest::kUsage},
      {{"--version"}, CommandLineRequest::kVersion},
      {{"file", "--version"}, CommandLineRequest::kVersion},
      {{"--version", "--help"}, CommandLineRequest::kVersion},
      {{"-h", "--version"}, CommandLineRequest::kUsage},
      {{"--window"}, CommandLineRequest::kRunInWindow},
      {{"applicant", "--window", "--help"}, CommandLineRequest::kRunInWindow},
      {{"--version", "--window"}, CommandLineRequest::kVersion},
  };
  for (const CommandLineCase& test : cases) {
    std::vector<const char*> argv = {"korvane-appgen"};
    argv.insert(argv.end(), test.arguments.begin(), test.arguments.end());
    std::string shown;
    for (const char* argument : test.arguments) shown += std::string(" ") + argument;
    EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()), test.request)
        << "korvane-appgen" << shown;
  }
}

TEST(CommandLine, TheTextsFitAnEightyColumnTerminal) {
  for (const std::string_view text : {UsageText(), VersionText()}) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace korvane
