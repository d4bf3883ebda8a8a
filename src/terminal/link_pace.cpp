#include "terminal/link_pace.h"

#include <algorithm>
#include <cmath>

namespace korvane {

double LinkPace::InFlight(TimeMs now) const {
  if (rate_ == 0) return 0;
  return std::max(0.0, in_flight_ - rate_ * static_cast<double>(now - in_flight_at_));
}

std::size_t LinkPace::InFlightLimit() const {
  return std::max(kLeastInFlight, static_cast<std::size_t>(rate_ * static_cast<double>(kStepMs)));
}

void LinkPace::Wrote(std::size_t bytes, bool full, TimeMs now) {
  if (!wrote_ || (now - last_write_at_ >= kForgetMs && InFlight(now) == 0)) {
    // Drained by now: what is written from here is all that is in flight.
    rate_ = 0;
    full_ = false;
    in_flight_ = 0;
    in_flight_at_ = now;
  }
  wrote_ = true;
  last_write_at_ = now;
  if (rate_ > 0) {
    in_flight_ = InFlight(now);
    in_flight_at_ = now;
  }
  in_flight_ += static_cast<double>(bytes);
  if (!full) {
    full_ = false;
    return;
  }
  if (!full_) {
    full_ = true;
    full_since_ = now;
    drained_ = 0;
    return;
  }
  // Full before this write and full after: it took what had drained.
  drained_ += static_cast<double>(bytes);
  const TimeMs measured = now - full_since_;
  if (measured < kMeasureMs || drained_ == 0) return;
  const double rate = drained_ / static_cast<double>(measured);
  if (rate_ == 0) {
    // Everything written since the output was last drained, less what the
    // link has carried since at this rate, is waiting in the kernel: at
    // most what the link carries in kMostQueuedMs (a link that was fast
    // before it slowed carried more than this rate says).
    in_flight_ = std::clamp(in_flight_ - rate * static_cast<double>(now - in_flight_at_), 0.0,
                            rate * static_cast<double>(kMostQueuedMs));
    in_flight_at_ = now;
  }
  rate_ = rate;
  full_since_ = now;
  drained_ = 0;
}

std::size_t LinkPace::Room(TimeMs now) const {
  if (rate_ == 0) return kNoLimit;
  const double in_flight = InFlight(now);
  const auto limit = static_cast<double>(InFlightLimit());
  return in_flight >= limit ? 0 : static_cast<std::size_t>(limit - in_flight);
}

TimeMs LinkPace::UntilRoom(TimeMs now) const {
  if (Room(now) > 0) return 0;
  const double excess = InFlight(now) - static_cast<double>(InFlightLimit()) + 1;
  return std::max<TimeMs>(1, static_cast<TimeMs>(std::ceil(excess / rate_)));
}

}  // namespace korvane
