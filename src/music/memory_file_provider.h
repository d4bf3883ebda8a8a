// Hands the module player a module held in memory as if it were a file: the
// player asks for a file by name and reads it through a stream.
#pragma once

#include <adplug/fprovide.h>

#include <cstdint>
#include <span>
#include <string>

namespace korvane {

class MemoryFileProvider : public CFileProvider {
 public:
  // The player tells module formats apart by the name's extension.
  static constexpr const char* kModuleName = "korvane.hsc";

  explicit MemoryFileProvider(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  binistream* open(std::string name) const override;
  void close(binistream* stream) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace korvane
