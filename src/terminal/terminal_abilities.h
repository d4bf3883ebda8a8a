// What the terminal in front of the program can do, decided in one place from
// its colour depth and from its answers to the start-up probes: the device
// builds it and hands it to the renderer, and both ask it rather than which
// terminal it is.
#pragma once

#include "terminal/colour_depth.h"

namespace korvane {

// What the terminal said to the start-up probes.
struct TerminalAnswers {
  // It answered the REP probe by repeating.
  bool repeats = false;
  // Its cursor style can be put back at the end (it said its style, or it is
  // a multiplexer that takes its own default back).
  bool cursor_style_restorable = true;
};

struct TerminalAbilities {
  ColourMode colour_mode = ColourMode::kTrueColour;
  // Its 16 palette slots are set from the DAC (OSC P) and the colours are
  // written as those slots; put back on the way out.
  bool palette_slots = false;
  // It holds a frame back until the frame's end (synchronized output).
  bool synchronized_output = true;
  // It may have REP (worth probing for), and it has.
  bool may_repeat = true;
  bool repeats = false;
  // It has cursor styles (DECSCUSR: worth asking its own), and a shown cursor
  // takes the PC's underline shape.
  bool cursor_styles = true;
  bool underline_cursor = true;
  // It shows every text colour as a background too, the bright ones included.
  bool bright_backgrounds = true;
  // Its keys come in the Linux console's own forms.
  bool console_keys = false;
};

TerminalAbilities TerminalAbilitiesOf(ColourMode mode, const TerminalAnswers& answers = {});

}  // namespace korvane
