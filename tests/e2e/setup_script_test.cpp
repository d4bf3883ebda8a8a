// scripts/setup against a package manager another run holds locked: it waits
// for the lock, saying so, instead of failing; any other failure still fails.
// The package tools are stand-ins first on PATH that play the package
// manager's answers; nothing is installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/shell.h"

namespace korvane::e2e {
namespace {

// A folder of stand-ins: dpkg-query says the first package is missing;
// apt-get answers from `answers`, one line a call ("lock": held by another
// run, "fail": some other error, "ok"), and logs each call.
class PackageTools {
 public:
  explicit PackageTools(const std::string& answers) {
    char pattern[] = "/tmp/korvane-setup-XXXXXX";
    dir_ = mkdtemp(pattern);
    Write("answers", answers);
    Write("dpkg-query",
          "#!/bin/sh\n"
          "case \"$*\" in *build-essential*) echo 'unknown ok not-installed';;"
          " *) echo 'install ok installed';; esac\n");
    Write("apt-get",
          "#!/bin/sh\n"
          "dir=$(dirname \"$0\")\n"
          "echo \"$*\" >> \"$dir/calls\"\n"
          "answer=$(head -n 1 \"$dir/answers\"); sed -i 1d \"$dir/answers\"\n"
          "case \"$answer\" in\n"
          "  lock) echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by "
          "process 1 (apt-get)' >&2; exit 100;;\n"
          "  fail) echo 'E: Unable to locate package build-essential' >&2; exit 100;;\n"
          "esac\n");
    Write("sudo", "#!/bin/sh\nexec \"$@\"\n");
  }
  ~PackageTools() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  CommandResult RunSetup() const {
    return Shell("PATH='" + dir_ + "':\"$PATH\" bash '" KORVANE_SOURCE_DIR "/scripts/setup'");
  }
  std::string Calls() const {
    std::ifstream in(dir_ + "/calls");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  void Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  std::string dir_;
};

TEST(SetupScript, WaitsForThePackageManagersLockSayingSo) {
  const PackageTools tools("ok\nlock\nok\n");
  const CommandResult result = tools.RunSetup();
  EXPECT_EQ(ExitCode(result), 0) << result.output;
  EXPECT_NE(result.output.find("holds the package manager's lock; waiting for it (at most"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(tools.Calls(),
            "update -qq\n"
            "install -y -qq build-essential\n"
            "install -y -qq build-essential\n");
}

TEST(SetupScript, AnyOtherFailureStillFailsAtOnce) {
  const PackageTools tools("ok\nfail\nok\n");
  const CommandResult result = tools.RunSetup();
  EXPECT_EQ(ExitCode(result), 100) << result.output;
  EXPECT_NE(result.output.find("Unable to locate package"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("waiting"), std::string::npos) << result.output;
  EXPECT_EQ(tools.Calls(), "update -qq\ninstall -y -qq build-essential\n");
}

}  // namespace
}  // namespace korvane::e2e
