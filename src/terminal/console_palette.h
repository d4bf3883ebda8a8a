// The Linux console's 16 palette slots set to a frame's text colours (OSC P),
// for a console whose colours are written as its slots: only the slots that
// do not hold their colour already.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/dac_rgb.h"

namespace korvane {

// What each slot (in SGR order) holds; empty: not known.
using ConsolePalette = std::array<std::optional<Rgb8>, 16>;

// Appends what sets the slots to `colours` (by PC text colour), and records
// it in `palette`; returns how many slots it sets.
int AppendConsolePalette(const std::array<Rgb8, 16>& colours, ConsolePalette& palette,
                         std::string& out);

}  // namespace korvane
