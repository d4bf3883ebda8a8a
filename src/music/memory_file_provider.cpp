#include "music/memory_file_provider.h"

#include <binstr.h>

namespace korvane {

binistream* MemoryFileProvider::open(std::string name) const {
  if (name != kModuleName) return nullptr;
  // The stream only reads; it takes a non-const pointer all the same.
  auto* stream = new binisstream(const_cast<std::uint8_t*>(bytes_.data()),
                                 static_cast<unsigned long>(bytes_.size()));
  stream->setFlag(binio::BigEndian, false);
  return stream;
}

void MemoryFileProvider::close(binistream* stream) const {
  delete stream;
}

}  // namespace korvane
