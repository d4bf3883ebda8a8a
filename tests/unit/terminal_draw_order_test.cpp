// The order of drawing: every piece once, and cheaper than going to the
// nearest piece each time where that order is a trap.
#include "terminal/draw_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <random>

namespace korvane {
namespace {

// Pieces on a line, the cursor at 0: a step right costs its length, a step
// left three times that, the way a cursor goes forward cheaper than back.
DrawCosts OnALine(const std::vector<int>& places) {
  DrawCosts costs;
  costs.count = static_cast<int>(places.size());
  const auto step = [](int from, int to) { return to >= from ? to - from : 3 * (from - to); };
  for (int to : places) costs.from_start.push_back(step(0, to));
  for (int from : places) {
    for (int to : places) costs.between.push_back(step(from, to));
  }
  return costs;
}

TEST(DrawOrder, LeavesNoPieceOutAndNoneTwice) {
  std::mt19937 random(7);
  for (int count : {0, 1, 2, 3, 17, 200}) {
    DrawCosts costs;
    costs.count = count;
    for (int i = 0; i < count; ++i) costs.from_start.push_back(static_cast<int>(random() % 20));
    for (int i = 0; i < count * count; ++i)
      costs.between.push_back(static_cast<int>(random() % 20));
    std::vector<int> order = CheapestDrawOrder(costs);
    std::sort(order.begin(), order.end());
    std::vector<int> every(static_cast<std::size_t>(count));
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(order, every) << count << " pieces";
  }
}

TEST(DrawOrder, GoesBackFirstWhereGoingOnLeavesALongWayBack) {
  // Nearest first goes 1, 2 and then all the way back to -1: 1 + 1 + 9.
  // Going back first costs 3, then 2 and 1.
  const DrawCosts costs = OnALine({1, 2, -1});
  const std::vector<int> order = CheapestDrawOrder(costs);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(costs.from_start[2] + costs.Between(2, 0) + costs.Between(0, 1), 6);
}

}  // namespace
}  // namespace korvane
