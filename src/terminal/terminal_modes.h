// The modes the program has switched on in the terminal, each recorded with
// the bytes that undo it at the moment it is switched on: the way out (and
// the way back in after a suspend) is built when a mode changes, never per
// frame.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

class TerminalModes {
 public:
  // Records a mode that `on` switches on and `off` switches off again; `on`
  // is what the caller writes now. A mode some later output may switch on
  // (the cursor hidden, its shape) is recorded with an empty `on`.
  void SwitchOn(std::string_view on, std::string_view off);

  // Switches every mode off, the latest first.
  const std::string& Undo() const { return undo_; }
  // Switches every mode on again, in the order they were switched on.
  const std::string& Redo() const { return redo_; }

 private:
  std::string undo_;
  std::string redo_;
};

}  // namespace korvane
