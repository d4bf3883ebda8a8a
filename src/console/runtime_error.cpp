#include "console/runtime_error.h"

#include <cerrno>
#include <cstdio>

#include "console/console.h"
#include "console/program_exit.h"

namespace korvane {

int IoResult = 0;

void IoCheck(CodeLocation where) {
  const int code = IoResult;
  IoResult = 0;
  if (code != 0) RuntimeError(code, where);
}

std::string RuntimeErrorText(int code, CodeLocation where) {
  char text[48];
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
    {ENOENT, 3},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EACCES, 5},   {EPERM, 5},    {EISDIR, 5},
    {ELOOP, 5},   {ETXTBSY, 5}, {EMFILE, 4},       {ENFILE, 4},   {ENOSPC, 101}, {EDQUOT, 101},
    {EFBIG, 101}, {EROFS, 150}, {ENXIO, 152},      {ENODEV, 152}, {EIO, 162},
};

}  // namespace

int DosErrorFromErrno(int errno_value) {
  for (const auto& mapping : kErrnoToDos) {
    if (mapping.errno_value == errno_value) return mapping.dos_error;
  }
  return 162;  // any other failure is reported as a general device fault
}

}  // namespace korvane
