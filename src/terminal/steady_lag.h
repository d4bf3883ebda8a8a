// When a frame should be written so that a fade keeps its length as the
// terminal shows it. On a link where a frame takes longer than a step to
// cross, a big frame shows later after its step than a small one: at
// 20 KB/s a full screen of 24-bit colour takes 0.2 s, the first step of a
// dark picture 0.04 s. A fade is seen from its first frame to the first of
// what follows, so where a fade's first frame is big and the next one's
// small, the fade looks that much shorter, and the one before it longer.
//
// So the frames a fade is seen by (the first step of a run of steps, a step
// after the screen stood still, the screen at rest that ends the run) show
// as late after they were presented as the latest of them in the run so
// far: one that would show sooner is held back until then. How late each
// did show is learnt from when the terminal read it. The steps in between
// go as the link's pace lets them. A run starts afresh after a
// screen at rest (a key wait) of a second or more. No I/O, no clock of its
// own.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "console/device.h"

namespace korvane {

struct LaggedFrame {
  bool step = false;             // a fade step; otherwise a screen at rest
  bool changes_nothing = false;  // it has no bytes: the screen stands still
  TimeMs presented = 0;          // when it was presented
  // How long after it is written the terminal would show it, as far as the
  // link's rate tells: what is in flight before it and its own bytes.
  TimeMs shows_after = 0;
  // Where its end stands in the output, counted from the start, and whether
  // a status request follows it there: only its own answer tells when it
  // showed.
  std::uint64_t end = 0;
  bool asked = false;
};

class SteadyLag {
 public:
  // A lag no longer than two steps shifts a fade's length by little: then
  // no frame is held.
  static constexpr TimeMs kLeastHeldLagMs = 100;
  // No frame is held to a longer lag than this, however slow the link.
  static constexpr TimeMs kLongestLagMs = 1000;
  // A run of steps after a screen at rest this long starts afresh: nobody
  // times a fade across a wait. A shorter rest (keys typed ahead) keeps the
  // lag, so a fade seen until the next one starts keeps its length.
  static constexpr TimeMs kFreshAfterRestMs = 1000;

  // When `frame`, about to be written at `now`, should show, where it is to
  // be held back for it; nothing where it goes as it comes.
  std::optional<TimeMs> ShowAt(const LaggedFrame& frame, TimeMs now);
  // The terminal had read the output up to `position` at `at`.
  void Read(std::uint64_t position, TimeMs at);

  // The lag of the run of steps so far.
  TimeMs Lag() const { return lag_; }

 private:
  void Lengthen(TimeMs lag);
  void Restart();

  TimeMs lag_ = 0;
  bool after_step_ = false;
  TimeMs rest_from_ = 0;  // when the last screen at rest was presented
  bool still_ = false;    // the frame before changed nothing
  // The frames of this run that a fade is seen by, not known to be read yet.
  struct Mark {
    std::uint64_t end = 0;
    TimeMs presented = 0;
  };
  std::deque<Mark> marks_;
};

}  // namespace korvane
