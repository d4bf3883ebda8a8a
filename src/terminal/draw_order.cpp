#include "terminal/draw_order.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace korvane {

namespace {

// From the cursor, always to the cheapest piece not drawn yet; the first of
// them in reading order where several cost the same.
std::vector<int> NearestFirst(const DrawCosts& costs) {
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(costs.count));
  std::vector<bool> drawn(static_cast<std::size_t>(costs.count), false);
  int at = -1;
  for (int step = 0; step < costs.count; ++step) {
    int best = -1, best_cost = std::numeric_limits<int>::max();
    for (int next = 0; next < costs.count; ++next) {
      if (drawn[static_cast<std::size_t>(next)]) continue;
      const int cost =
          at < 0 ? costs.from_start[static_cast<std::size_t>(next)] : costs.Between(at, next);
      if (cost < best_cost) best = next, best_cost = cost;
    }
    drawn[static_cast<std::size_t>(best)] = true;
    order.push_back(best);
    at = best;
  }
  return order;
}

// For each piece, the few pieces that are cheapest to come from and to go
// to next: the places worth trying when a stretch of the order moves.
struct Neighbours {
  static constexpr std::size_t kEach = 8;
  std::vector<std::vector<int>> before, after;
};

Neighbours NearestNeighbours(const DrawCosts& costs) {
  const auto count = static_cast<std::size_t>(costs.count);
  Neighbours near;
  near.before.resize(count);
  near.after.resize(count);
  // Keeps the kEach cheapest, cheapest first, by insertion.
  const auto keep = [](std::vector<std::pair<int, int>>& kept, int cost, int piece) {
    if (kept.size() == Neighbours::kEach && cost >= kept.back().first) return;
    if (kept.size() == Neighbours::kEach) kept.pop_back();
    auto at = kept.end();
    while (at != kept.begin() && (at - 1)->first > cost) --at;
    kept.insert(at, {cost, piece});
  };
  std::vector<std::pair<int, int>> before, after;
  for (int piece = 0; piece < costs.count; ++piece) {
    before.clear();
    after.clear();
    for (int other = 0; other < costs.count; ++other) {
      if (other == piece) continue;
      keep(before, costs.Between(other, piece), other);
      keep(after, costs.Between(piece, other), other);
    }
    for (const auto& [cost, other] : before)
      near.before[static_cast<std::size_t>(piece)].push_back(other);
    for (const auto& [cost, other] : after)
      near.after[static_cast<std::size_t>(piece)].push_back(other);
  }
  return near;
}

// An order being improved, with where each piece stands in it.
class Improving {
 public:
  Improving(const DrawCosts& costs, std::vector<int> order)
      : costs_(costs), order_(std::move(order)), position_(order_.size()) {
    Reindex();
  }

  std::vector<int> Take() { return std::move(order_); }

  // Moves each stretch of `length` pieces, in turn, to the place beside
  // one of its neighbours where it saves most; the number moved.
  int MoveStretches(const Neighbours& near, std::size_t length) {
    int moved = 0;
    for (std::size_t from = 0; from + length <= order_.size(); ++from) {
      const int first = order_[from], last = order_[from + length - 1];
      const int out_saving = OutSaving(from, length);
      std::size_t best_to = 0;
      int best_saving = 0;
      const auto consider = [&](std::size_t to) {
        if (to == from) return;
        const int saving = out_saving - InCost(from, length, to);
        if (saving > best_saving) best_saving = saving, best_to = to;
      };
      consider(0);
      for (int before : near.before[static_cast<std::size_t>(first)]) {
        if (Inside(before, from, length)) continue;
        consider(LeftPosition(before, from, length) + 1);
      }
      for (int after : near.after[static_cast<std::size_t>(last)]) {
        if (Inside(after, from, length)) continue;
        consider(LeftPosition(after, from, length));
      }
      if (best_saving <= 0) continue;
      const std::vector<int> stretch(order_.begin() + static_cast<std::ptrdiff_t>(from),
                                     order_.begin() + static_cast<std::ptrdiff_t>(from + length));
      order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(from),
                   order_.begin() + static_cast<std::ptrdiff_t>(from + length));
      order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(best_to), stretch.begin(),
                    stretch.end());
      Reindex();
      ++moved;
    }
    return moved;
  }

 private:
  void Reindex() {
    for (std::size_t i = 0; i < order_.size(); ++i) {
      position_[static_cast<std::size_t>(order_[i])] = i;
    }
  }
  bool Inside(int piece, std::size_t from, std::size_t length) const {
    const std::size_t at = position_[static_cast<std::size_t>(piece)];
    return at >= from && at < from + length;
  }
  // Where a piece outside the stretch stands once the stretch is out.
  std::size_t LeftPosition(int piece, std::size_t from, std::size_t length) const {
    const std::size_t at = position_[static_cast<std::size_t>(piece)];
    return at < from ? at : at - length;
  }
  int Step(int from_piece, int to_piece) const {
    return from_piece < 0 ? costs_.from_start[static_cast<std::size_t>(to_piece)]
                          : costs_.Between(from_piece, to_piece);
  }
  // Bytes saved by taking the stretch out and joining its two sides.
  int OutSaving(std::size_t from, std::size_t length) const {
    const int before = from == 0 ? -1 : order_[from - 1];
    const bool has_after = from + length < order_.size();
    const int after = has_after ? order_[from + length] : -1;
    return Step(before, order_[from]) +
           (has_after ? Step(order_[from + length - 1], after) - Step(before, after) : 0);
  }
  // Bytes added by putting the stretch back before position `to` of the
  // order without it.
  int InCost(std::size_t from, std::size_t length, std::size_t to) const {
    const std::size_t left_size = order_.size() - length;
    const auto left_at = [&](std::size_t i) { return order_[i < from ? i : i + length]; };
    const int before = to == 0 ? -1 : left_at(to - 1);
    const int first = order_[from], last = order_[from + length - 1];
    if (to == left_size) return Step(before, first);
    const int after = left_at(to);
    return Step(before, first) + Step(last, after) - Step(before, after);
  }

  const DrawCosts& costs_;
  std::vector<int> order_;
  std::vector<std::size_t> position_;
};

}  // namespace

std::vector<int> CheapestDrawOrder(const DrawCosts& costs, int rounds) {
  if (costs.count < 2 || rounds == 0) return NearestFirst(costs);
  const Neighbours near = NearestNeighbours(costs);
  Improving order(costs, NearestFirst(costs));
  // Every move saves bytes, so this ends; the cap on rounds keeps a frame's
  // time bounded whatever the costs.
  for (int round = 0; round < rounds; ++round) {
    int moved = 0;
    for (std::size_t length = 1; length <= 3; ++length) moved += order.MoveStretches(near, length);
    if (moved == 0) break;
  }
  return order.Take();
}

}  // namespace korvane
