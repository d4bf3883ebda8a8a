// The terminfo reader on arbitrary entry files (whoever sets TERMINFO or owns
// ~/.terminfo chooses them): no crash, no read out of bounds, no hang. The
// first byte's worth of input is also taken as a terminal's name, whose
// candidate files must stay inside their directories.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/terminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  korvane::EntryHasTrueColour(bytes);

  const std::string_view name = bytes.substr(0, size > 0 ? data[0] % 32 : 0);
  for (const std::string& candidate : korvane::TerminfoCandidates(name, "/ti", "/home", "/a:/b")) {
    // dir/<first letter or its hex>/<name>, the name a single component.
    if (name.find('/') != std::string_view::npos || name == "." || name == "..") std::abort();
    if (!std::string_view(candidate).ends_with("/" + std::string(name))) std::abort();
  }
  return 0;
}
