#include "terminal/terminal_abilities.h"

namespace korvane {

TerminalAbilities TerminalAbilitiesOf(ColourMode mode, const TerminalAnswers& answers) {
  // The Linux console has palette slots of its own, and none of the rest:
  // no synchronized output, no REP, no cursor styles (its cursor is an
  // underline already), and backgrounds from the dim half of its palette.
  const bool console = mode == ColourMode::kLinuxConsole;
  TerminalAbilities abilities;
  abilities.colour_mode = mode;
  abilities.palette_slots = console;
  abilities.synchronized_output = !console;
  abilities.may_repeat = !console;
  abilities.repeats = !console && answers.repeats;
  abilities.cursor_styles = !console;
  abilities.underline_cursor = !console && answers.cursor_style_restorable;
  abilities.bright_backgrounds = !console;
  abilities.console_keys = console;
  return abilities;
}

}  // namespace korvane
