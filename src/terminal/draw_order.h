// The order to draw the pieces of a frame in that costs fewest bytes in all,
// where going from one piece to the next costs a cursor move and perhaps an
// SGR: a nearest-first path from where the cursor stands, then shortened by
// moving short stretches of it to wherever they cost less. Not always the
// best order there is, but never worse than the nearest-first one.
#pragma once

#include <vector>

namespace korvane {

struct DrawCosts {
  int count = 0;
  // What reaching piece i costs from where the cursor stands now.
  std::vector<int> from_start;
  // What reaching piece j costs right after piece i: between[i * count + j].
  std::vector<int> between;

  int Between(int from, int to) const {
    return between[static_cast<std::size_t>(from * count + to)];
  }
};

// The pieces 0..count-1 in the order to draw them, nearest-first improved
// in at most `rounds` rounds (each saves bytes, so it ends sooner where none
// can be saved): the cap keeps the time bounded whatever the costs.
std::vector<int> CheapestDrawOrder(const DrawCosts& costs, int rounds = 8);

}  // namespace korvane
