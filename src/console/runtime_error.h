// The I/O check and the runtime error line: every input/output statement
// leaves its result in IoResult, and IoCheck ends the run with
// "Runtime error NNN at SSSS:OOOO." when that result is not 0.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Names the statement that failed: a fixed number per unit (segment) and per
// statement within it (offset), stable from build to build.
struct CodeLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The DOS error numbers a file statement ends with.
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kDeviceFault = 162;

// Result of the last I/O statement: 0 for success, otherwise a DOS error number.
extern int IoResult;

// Ends the run with the runtime error line when IoResult is not 0 (and clears it).
void IoCheck(CodeLocation where);
// Writes the runtime error line at the cursor and ends the run with `code`.
[[noreturn]] void RuntimeError(int code, CodeLocation where);
// "Runtime error 005 at 0001:0023." (no line end).
std::string RuntimeErrorText(int code, CodeLocation where);
// The DOS error number for an errno value of a failed file operation.
int DosErrorFromErrno(int errno_value);

}  // namespace korvane
