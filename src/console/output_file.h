// The runtime's output file: made in the current directory under a CP437
// name, written byte for byte, closed. Every operation leaves its result in
// IoResult (0, or a DOS error number) for the caller's IoCheck.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

class OutputFile {
 public:
  OutputFile() = default;
  // A file still open when the run ends early is closed here; what reached
  // the disk stays there.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

 private:
  friend void RewriteFile(OutputFile& file, std::string_view cp437_name);
  friend void WriteFile(OutputFile& file, std::string_view bytes);
  friend void CloseFile(OutputFile& file);

  int fd_ = -1;
};

// The host's name of a file in the current directory named `cp437_name`: the
// name in UTF-8. Nothing for a name that would reach outside the current
// directory or cannot be a name at all ("/" or NUL in it).
std::optional<std::string> HostFileName(std::string_view cp437_name);

// Creates the file, or empties it when it exists. A symbolic link at the name
// is not followed (error 5); a name HostFileName refuses creates nothing
// (error 3).
void RewriteFile(OutputFile& file, std::string_view cp437_name);
// Writes all of `bytes`, however many calls the host needs for them.
void WriteFile(OutputFile& file, std::string_view bytes);
void CloseFile(OutputFile& file);

}  // namespace korvane
