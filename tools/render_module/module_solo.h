// Cuts a module down to one of its voices, for listening to and measuring a
// voice on its own.
#pragma once

#include <cstdint>
#include <span>

namespace korvane::score {

// Empties every cell of the other eight channels, notes, instrument changes
// and effects alike, so nothing of theirs reaches the chip: an effect on an
// empty channel still writes its registers, and a pitch slide there even
// keys the channel on. Only the effects that steer the whole module (speed,
// pattern break, position jump and the other global ones) stay where they
// are, so the solo keeps the module's timing. `channel` is 1..9.
void SoloChannel(std::span<std::uint8_t> module, int channel);

}  // namespace korvane::score
