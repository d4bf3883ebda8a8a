// Milliseconds on the host's monotonic clock: the time every real device
// tells, and the one its own timeouts are measured on.
#pragma once

#include <chrono>

#include "console/device.h"

namespace korvane {

inline TimeMs MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace korvane
