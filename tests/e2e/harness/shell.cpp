/*
 * Runs a command through popen(), drains its output to end of file and takes the wait status from
 * pclose(), which ExitCode() then decodes.
 */
#include "harness/shell.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace korvane::e2e {

CommandResult Shell(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
  result.status = pclose(pipe);
  return result;
}

int ExitCode(const CommandResult& result) {
  // -1 is also the status left by a failed popen(), so it is ruled out before WIFEXITED.
  if (result.status == -1 || !WIFEXITED(result.status)) return -1;
  return WEXITSTATUS(result.status);
}

}  // namespace korvane::e2e
