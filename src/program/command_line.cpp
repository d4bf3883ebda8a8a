/*
 * Turns the argument list into one request and holds the fixed texts for usage and version.
 * ReadCommandLine matches each argument whole against a table, and UsageErrorText words the one it
 * rejected. The views handed out own nothing: usage and version point at static literals, an
 * unknown argument at argv's own characters, which must outlive the CommandLine.
 */
#include "program/command_line.h"

namespace korvane {
namespace {

struct Option {
  std::string_view name;
  CommandLineRequest request = CommandLineRequest::kRun;
};

// Matching is exact and case-sensitive, so "--window=1" or "--Help" is unknown. Names must stay
// distinct, or the later entry would win in ReadCommandLine.
constexpr Option kOptions[] = {
    {"--help", CommandLineRequest::kUsage},
    {"-h", CommandLineRequest::kUsage},
    {"--version", CommandLineRequest::kVersion},
    {"--window", CommandLineRequest::kRunInWindow},
};

constexpr std::string_view kUsage =
    "Usage: korvane-appgen [--window | --help | -h | --version]\n"
    "\n"
    "The application generator of the Korvane art group. It takes the\n"
    "applicant through the group's screens in this terminal (80 x 25 or\n"
    "larger) with FM music, asks for the position applied for and twelve\n"
    "answers, and writes them to XY-kvapp.app in the current directory,\n"
    "XY being the initials typed on the form (a file of that name is\n"
    "replaced). With --window, or started without a terminal on a desktop,\n"
    "it shows the screens in a window of its own.\n"
    "\n"
    "Keys:\n"
    "  any key           continues from the intro screen\n"
    "  Up, Down, Enter   choose the position and take it\n"
    "  Enter             ends an answer (Backspace removes a character,\n"
    "                    Esc wipes the answer)\n"
    "  Ctrl+C            ends the program at the next key it reads or text\n"
    "                    it writes: at once at the intro and in the fields,\n"
    "                    after a fade once it is over, in the menu at the\n"
    "                    next Up or Down, not in the last five seconds\n"
    "\n"
    "Exit codes:\n"
    "  0     the application file was written\n"
    "  1     not started: no terminal (nor display), one smaller than\n"
    "        80 x 25, or no window\n"
    "  2     an argument it does not know (this usage goes to stderr)\n"
    "  255   ended by Ctrl+C\n"
    "  3, 4, 5, 101, 150, 152, 162\n"
    "        the application file could not be written\n"
    "\n"
    "Over SSH (SSH_CONNECTION set) the music stays off, since the sound card\n"
    "is the server's; KORVANE_MUSIC=1 plays it there all the same.\n"
    "\n"
    "The manual page: man 6 korvane-appgen\n";

// KORVANE_VERSION must be a string literal, since it is joined to its neighbours at compile time.
constexpr std::string_view kVersion = "korvane-appgen " KORVANE_VERSION "\n";

}  // namespace

// "--version --help" gives kVersion, but "--version x" gives kUsageError about "x": the scan goes
// on after the first option so that a later unknown argument still wins. With no arguments the
// default kRun stands.
CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool decided = false;
  for (int index = 1; index < argc; ++index) {
    const Option* known = nullptr;
    for (const Option& option : kOptions) {
      if (option.name == argv[index]) known = &option;
    }
    if (known == nullptr) return CommandLine{CommandLineRequest::kUsageError, argv[index]};
    if (!decided) line.request = known->request;
    decided = true;
  }
  return line;
}

// "-x" is called an unknown option, "file" an unexpected argument; an empty argument has no dash
// and shows as ''.
std::string UsageErrorText(std::string_view unknown) {
  const bool option = unknown.starts_with('-');
  return std::string("korvane-appgen: ") + (option ? "unknown option '" : "unexpected argument '") +
         std::string(unknown) + "'\n";
}

std::string_view UsageText() {
  return kUsage;
}

std::string_view VersionText() {
  return kVersion;
}

}  // namespace korvane
