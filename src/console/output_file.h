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
// (error 3). Only a regular file with no other name is written: a symbolic
// link, a FIFO, a device, a directory or a file with a second (hard) link at
// the name is left as it is (error 5; a socket, or a FIFO nobody reads,
// cannot even be opened: error 152).
void RewriteFile(OutputFile& file, std::string_view cp437_name);
// Writes all of `bytes`, however many calls the host needs for them.
void WriteFile(OutputFile& file, std::string_view bytes);
void CloseFile(OutputFile& file);

// A file size limit then fails the write that goes past it (error 101)
// instead of ending the program with SIGXFSZ. Called first thing at start-up:
// libraries write files of their own (the sound server's client resizes a
// shared-memory file) long before the application file is made.
void IgnoreFileSizeLimitSignal();

}  // namespace korvane
