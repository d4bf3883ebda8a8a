#include "terminal/link_pace.h"

#include <algorithm>

namespace korvane {

void LinkPace::Asked(std::uint64_t position, TimeMs now) {
  asked_.push_back(Request{position, now});
  last_asked_ = now;
}

bool LinkPace::ShouldAsk(std::size_t frame_bytes, TimeMs now) const {
  if (Silent(now)) return false;
  const bool roomy =
      Rate() * static_cast<double>(kStepMs) >= kRoomyFrames * static_cast<double>(frame_bytes);
  return !roomy || !last_asked_ || now - *last_asked_ >= kRoomyAskEveryMs;
}

std::optional<std::uint64_t> LinkPace::Answered(TimeMs now) {
  if (asked_.empty()) return std::nullopt;
  const Request request = asked_.front();
  asked_.pop_front();
  const std::uint64_t bytes = request.position - std::min(request.position, answered_position_);
  if (bytes < kLeastTimedBytes) {
    // Little before it: the answer took about the round trip, and never less.
    round_trip_ = std::min(round_trip_.value_or(now - request.at), now - request.at);
    just_timed_ = false;
  } else {
    // The link carried the bytes since the last answer from when both they
    // had been written and the bytes before them had left, a round trip
    // before their answer came, until a round trip before this one.
    const TimeMs started = std::max(request.at, answered_at_ - RoundTrip());
    const TimeMs carried_ms = now - RoundTrip() - started;
    Time(bytes, std::max<TimeMs>(0, carried_ms), now - answered_at_ < kSameReadMs);
  }
  answered_position_ = std::max(answered_position_, request.position);
  answered_at_ = now;
  return request.position;
}

void LinkPace::Time(std::uint64_t bytes, TimeMs carried_ms, bool same_read) {
  if (same_read) {
    // The timing the answer before it made, if it made one, covers these
    // bytes too.
    if (just_timed_) {
      timings_[(next_timing_ + kTimings - 1) % kTimings].bytes += static_cast<double>(bytes);
    }
    return;
  }
  timings_[next_timing_] = Timing{static_cast<double>(bytes), std::max<TimeMs>(1, carried_ms)};
  next_timing_ = (next_timing_ + 1) % kTimings;
  just_timed_ = true;
}

bool LinkPace::Silent(TimeMs now) const {
  return !asked_.empty() && now - asked_.front().at >= kSilenceMs;
}

double LinkPace::Rate() const {
  double best = 0;
  for (const Timing& timing : timings_) {
    if (timing.ms > 0) best = std::max(best, timing.bytes / static_cast<double>(timing.ms));
  }
  return best;
}

std::uint64_t LinkPace::InFlight(std::uint64_t queued, TimeMs now) const {
  const std::uint64_t read = std::min(queued, answered_position_);
  if (asked_.empty()) return queued - read;
  // Since the bytes the last answer reports on left, a round trip before
  // it, the link has been carrying what the oldest request follows, at its
  // rate. The estimate runs past that request by no more than one round
  // trip's worth (its answer is not due yet), so a rate that has fallen
  // costs at most what follows that.
  const Request& oldest = asked_.front();
  const double rate = Rate();
  const TimeMs carrying = now - std::max(oldest.at, answered_at_ - RoundTrip());
  const double carried = rate * static_cast<double>(std::max<TimeMs>(0, carrying));
  const auto beyond = static_cast<std::uint64_t>(rate * static_cast<double>(RoundTrip()));
  const auto bound = std::min(queued, oldest.position + beyond);
  const std::uint64_t reached =
      std::min<std::uint64_t>(bound, read + static_cast<std::uint64_t>(carried));
  return queued - std::max(read, reached);
}

bool LinkPace::MayWrite(std::uint64_t queued, TimeMs now) const {
  if (asked_.empty() || Silent(now)) return true;
  const double rate = Rate();
  if (rate == 0) return false;  // not timed yet: one frame at a time
  return static_cast<double>(InFlight(queued, now)) <= rate * static_cast<double>(kStepMs);
}

}  // namespace korvane
