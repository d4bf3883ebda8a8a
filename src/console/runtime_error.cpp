/*
 * Carries a failed I/O result from IoResult to the end of the run: IoCheck takes the code, the
 * error line is written, and a ProgramExit with that code unwinds the stack. DosErrorFromErrno
 * supplies such codes from host errors.
 */
#include "console/runtime_error.h"

#include <cerrno>
#include <cstdio>

#include "console/console.h"
#include "console/program_exit.h"

namespace korvane {

int IoResult = 0;

void IoCheck(CodeLocation where) {
  const int code = IoResult;
  // Cleared before RuntimeError throws, since nothing after the throw would run.
  IoResult = 0;
  if (code != 0) RuntimeError(code, where);
}

std::string RuntimeErrorText(int code, CodeLocation where) {
  char text[48];
  // The remainder keeps the number to three digits, so the line fits the buffer; the exit code is
  // passed on whole.
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code % 1000,
                static_cast<unsigned>(where.segment), static_cast<unsigned>(where.offset));
  return text;
}

void RuntimeError(int code, CodeLocation where) {
  WriteUnchecked(RuntimeErrorText(code, where) + "\r\n");
  throw ProgramExit{code};
}

namespace {

struct ErrnoMapping {
  int errno_value;
  int dos_error;
};

constexpr ErrnoMapping kErrnoToDos[] = {
    {ENOENT, kPathNotFound},     {ENOTDIR, kPathNotFound}, {ENAMETOOLONG, kPathNotFound},
    {EACCES, kAccessDenied},     {EPERM, kAccessDenied},   {EISDIR, kAccessDenied},
    {ELOOP, kAccessDenied},      {ETXTBSY, kAccessDenied}, {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles}, {ENOSPC, kDiskFull},      {EDQUOT, kDiskFull},
    {EFBIG, kDiskFull},          {EROFS, kWriteProtected}, {ENXIO, kDriveNotReady},
    {ENODEV, kDriveNotReady},    {EIO, kDeviceFault},
};

}  // namespace

int DosErrorFromErrno(int errno_value) {
  // A linear search: ENOSPC gives kDiskFull, while EINVAL has no entry and falls through.
  for (const auto& mapping : kErrnoToDos) {
    if (mapping.errno_value == errno_value) return mapping.dos_error;
  }
  return kDeviceFault;  // any other failure is reported as a general device fault
}

}  // namespace korvane
