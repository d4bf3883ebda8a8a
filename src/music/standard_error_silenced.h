// Standard error kept off the terminal while the audio libraries run.
#pragma once

namespace korvane {

// Standard error sent to the null device for the object's lifetime. The audio
// libraries report missing cards, unreadable configuration and underruns
// there, from any of their threads and at any time, and standard error is the
// terminal the picture is on. Quiet() is false when that cannot be arranged
// (no descriptor free), and standard error is then left as it was.
class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

  bool Quiet() const { return quiet_; }

 private:
  int saved_ = -1;
  bool quiet_ = false;
  bool close_at_end_ = false;  // standard error was closed when we came
};

}  // namespace korvane
