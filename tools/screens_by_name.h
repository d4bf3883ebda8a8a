// The finished screens the picture tools can show, by the name given on
// their command lines, each with the procedure that draws it.
#pragma once

#include <string_view>

#include "screens/boards.h"
#include "screens/form.h"
#include "screens/intro.h"
#include "screens/title.h"

namespace korvane {

struct NamedScreen {
  std::string_view name;
  void (*draw)();
};

inline constexpr NamedScreen kNamedScreens[] = {
    {"intro", DrawIntroScreen},        {"title", DrawTitleScreen},
    {"form-ansi", DrawFormScreenAnsi}, {"form-ascii", DrawFormScreenAscii},
    {"form-vga", DrawFormScreenVga},   {"form-musician", DrawFormScreenMusician},
    {"boards", DrawBoardsScreen},
};

}  // namespace korvane
