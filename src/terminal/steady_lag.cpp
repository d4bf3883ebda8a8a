#include "terminal/steady_lag.h"

#include <algorithm>

namespace korvane {

std::optional<TimeMs> SteadyLag::ShowAt(const LaggedFrame& frame, TimeMs now) {
  const bool starts_run = frame.step && !after_step_;
  const bool ends_run = !frame.step && after_step_;
  after_step_ = frame.step;
  const bool after_stillness = still_;
  still_ = frame.changes_nothing;
  if (ends_run) rest_from_ = frame.presented;
  if (starts_run && frame.presented - rest_from_ >= kFreshAfterRestMs) Restart();
  // The frames a fade is seen by; at rest nothing is timed.
  const bool seen_by = (frame.step || ends_run) && !frame.changes_nothing &&
                       (starts_run || ends_run || after_stillness);
  if (!seen_by) return std::nullopt;
  // Written now, it would show this long after it was presented.
  Lengthen(now - frame.presented + frame.shows_after);
  if (frame.asked) marks_.push_back(Mark{frame.end, frame.presented});
  const TimeMs at = frame.presented + lag_;
  // One that would show by then anyway is not held.
  if (lag_ <= kLeastHeldLagMs || at <= now + frame.shows_after) return std::nullopt;
  return at;
}

void SteadyLag::Read(std::uint64_t position, TimeMs at) {
  while (!marks_.empty() && marks_.front().end <= position) {
    Lengthen(at - marks_.front().presented);
    marks_.pop_front();
  }
}

void SteadyLag::Lengthen(TimeMs lag) {
  lag_ = std::max(lag_, std::min(lag, kLongestLagMs));
}

void SteadyLag::Restart() {
  lag_ = 0;
  marks_.clear();
}

}  // namespace korvane
