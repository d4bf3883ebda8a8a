// How much output the link to the terminal can take without frames waiting
// in the kernel's buffer. The kernel takes tens of kilobytes into a
// pseudo-terminal or serial line before a write would block; on a slow link
// that is seconds of frames queued where the newest can no longer overtake
// them. The link's rate is learnt from how fast the output drains while the
// kernel's buffer is full (every write takes only what has drained since the
// last), and from then on no more is kept in flight than the link carries
// in one fade step. A link that is fast enough never fills the buffer, and
// is never held back.
#pragma once

#include <cstddef>
#include <limits>

#include "console/device.h"

namespace korvane {

class LinkPace {
 public:
  // What one fade step's time carries is all that is kept in flight.
  static constexpr TimeMs kStepMs = 50;
  // The draining is timed over at least this long before it is believed.
  static constexpr TimeMs kMeasureMs = 250;
  // Output idle this long has drained: a rate learnt before is forgotten,
  // and learnt afresh should the link be slow again.
  static constexpr TimeMs kForgetMs = 2000;
  // The kernel's buffer holds about this long of a slow link's output.
  static constexpr TimeMs kMostQueuedMs = 1000;
  // Never less than this in flight, so that a very slow link still moves.
  static constexpr std::size_t kLeastInFlight = 64;
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  // `bytes` went to the kernel at `now`; `full`: it then refused more.
  void Wrote(std::size_t bytes, bool full, TimeMs now);
  // Bytes that may go to the kernel now; kNoLimit while the link has not
  // shown itself slow.
  std::size_t Room(TimeMs now) const;
  // How long until there is room again; 0 when there is room now.
  TimeMs UntilRoom(TimeMs now) const;
  // The link's rate in bytes a millisecond; 0 while not known.
  double Rate() const { return rate_; }

 private:
  std::size_t InFlightLimit() const;
  // The bytes still in flight at `now`, by the rate.
  double InFlight(TimeMs now) const;

  double rate_ = 0;
  // In flight as of in_flight_at_ (while the rate is not known: written
  // since in_flight_at_).
  double in_flight_ = 0;
  TimeMs in_flight_at_ = 0;
  TimeMs last_write_at_ = 0;
  bool wrote_ = false;
  // The kernel's buffer has been full since full_since_, and has taken
  // drained_ bytes since.
  bool full_ = false;
  TimeMs full_since_ = 0;
  double drained_ = 0;
};

}  // namespace korvane
