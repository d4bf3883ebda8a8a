// The runtime's output file: made in the current directory under a CP437
// name, written byte for byte, closed. Every operation leaves its result in
// IoResult (0, or a DOS error number) for the caller's IoCheck.
#pragma once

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

// Creates the file in the current directory, or empties it when it exists;
// on disk the name is in UTF-8. A name holding "/" or NUL (which would reach
// outside the current directory or cut the name short) creates nothing
// (error 3), and a symbolic link at the name is not followed (error 5).
void RewriteFile(OutputFile& file, std::string_view cp437_name);
// Writes all of `bytes`, however many calls the host needs for them.
void WriteFile(OutputFile& file, std::string_view bytes);
void CloseFile(OutputFile& file);

}  // namespace korvane
