// How much output may be on its way to the terminal before a fade step is
// better skipped. The kernel takes tens of kilobytes into a pseudo-terminal
// or an SSH channel before a write would block, and tells nothing of what it
// holds (TIOCOUTQ reads 0 on a pty); on a slow link that is seconds of
// frames the newest can no longer overtake. So the terminal itself is asked:
// a status request after a frame is answered only once the terminal has
// read every byte before it. The answers tell what is still in flight and,
// over time, how fast the link drains; no more is kept in flight than the
// link carries in one fade step. A fast link answers before the next step
// and is never held back.
//
// Over a long round trip (an SSH session far away) every answer comes that
// much later than the terminal read the bytes before it. The least round
// trip seen is taken off each timing, and the output may run past the
// oldest unanswered request by what the link carries in a round trip: its
// answer cannot be back yet. Without that a fast link far away would look
// slow and lose fade steps it could carry. No I/O, no clock of its own.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "console/device.h"

namespace korvane {

class LinkPace {
 public:
  // What one fade step's time carries is all that is kept in flight.
  static constexpr TimeMs kStepMs = 50;
  // A stretch of output smaller than this says more about the time an
  // answer takes than about the link's rate: it times the round trip, not
  // the rate.
  static constexpr std::uint64_t kLeastTimedBytes = 1024;
  // The rate is the best of this many recent timings: an answer that was
  // slow to come back makes a link look slower than it is, never faster.
  static constexpr std::size_t kTimings = 4;
  // Answers this close together came in one read (a pty's, a TCP
  // segment's): the later one times nothing of its own. Its bytes crossed
  // in the time of the one before.
  static constexpr TimeMs kSameReadMs = 5;
  // A request unanswered this long is not waited for: the output goes out
  // as if nobody answered, and no more requests are made until it is.
  static constexpr TimeMs kSilenceMs = 10000;

  // A status request went out at `now`; `position` counts the output queued
  // since the start, the request included.
  void Asked(std::uint64_t position, TimeMs now);
  // The oldest request outstanding was answered at `now`: where it stood in
  // the output. An answer to no request is ignored.
  std::optional<std::uint64_t> Answered(TimeMs now);
  // Requests not answered yet.
  std::size_t Owed() const { return asked_.size(); }
  // Whether the oldest request has gone unanswered for kSilenceMs.
  bool Silent(TimeMs now) const;
  // A link that carries this many frames like the one just queued in one
  // step is roomy: asking after every frame would tell nothing new.
  static constexpr double kRoomyFrames = 4;
  // How often a roomy link is asked all the same, to notice it slowing down.
  static constexpr TimeMs kRoomyAskEveryMs = 1000;

  // Whether a request should follow a frame of `frame_bytes` just queued:
  // after every frame, but now and then only on a roomy link, and never
  // while the terminal is silent.
  bool ShouldAsk(std::size_t frame_bytes, TimeMs now) const;
  // A frame went out with no request after it (a roomy link): it is taken
  // as read, and what follows is timed from the next request.
  void NotAsked(std::uint64_t position) {
    answered_position_ = std::max(answered_position_, position);
  }
  // Bytes still on their way to the terminal at `now` of `queued` queued in
  // all, as far as the answers and the rate tell.
  std::uint64_t InFlight(std::uint64_t queued, TimeMs now) const;
  // Whether a frame that may be skipped should go out now: nothing is owed,
  // or no more is in flight than one step carries.
  bool MayWrite(std::uint64_t queued, TimeMs now) const;
  // The link's rate in bytes a millisecond; 0 while it has not been timed.
  double Rate() const;
  // The least time a request took to be answered with little output before
  // it; 0 while none has been.
  TimeMs RoundTrip() const { return round_trip_.value_or(0); }

 private:
  struct Request {
    std::uint64_t position = 0;
    TimeMs at = 0;
  };
  std::deque<Request> asked_;
  std::optional<TimeMs> last_asked_;
  // The output the terminal is known to have read, and when that was learnt.
  std::uint64_t answered_position_ = 0;
  TimeMs answered_at_ = 0;
  // The recent timings, bytes a millisecond; 0 where none was made yet.
  struct Timing {
    double bytes = 0;
    TimeMs ms = 0;
  };
  std::array<Timing, kTimings> timings_{};
  bool just_timed_ = false;  // the last answer made a timing
  // Adds what an answer timed to the timings.
  void Time(std::uint64_t bytes, TimeMs carried_ms, bool same_read);
  std::size_t next_timing_ = 0;
  std::optional<TimeMs> round_trip_;
};

}  // namespace korvane
