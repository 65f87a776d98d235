// BoxLocator.cpp - boxes sorted by their edges, searched near the point.
#include "export/BoxLocator.h"

#include <algorithm>
#include <utility>

// Builds two edge lists, sorted once, and the greatest height and width, which stay unchanged
// afterwards. A query cuts a window from each list by binary search and fully checks the boxes of
// the shorter one. Edges refer to boxes by position, so boxes_ keeps its given order.
BoxLocator::BoxLocator(std::vector<Box> boxes) : boxes_(std::move(boxes)) {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const Box& box = boxes_[i];
    if (box.right < box.left || box.bottom < box.top) continue;
    // Widened before subtracting: 2000000000 minus -2000000000 does not fit 32 bits.
    tallest_ = std::max(tallest_, std::int64_t{box.bottom} - box.top);
    widest_ = std::max(widest_, std::int64_t{box.right} - box.left);
    byTop_.push_back({box.top, i});
    byLeft_.push_back({box.left, i});
  }
  const auto byEdge = [](const Edge& a, const Edge& b) { return a.at < b.at; };
  std::sort(byTop_.begin(), byTop_.end(), byEdge);
  std::sort(byLeft_.begin(), byLeft_.end(), byEdge);
}

std::vector<std::size_t> BoxLocator::holding(std::int32_t x, std::int32_t y) const {
  // The boxes whose edge lies in [point - reach, point].
  const auto near = [](const std::vector<Edge>& edges, std::int32_t point, std::int64_t reach) {
    // With y 50 and tallest_ 20 the window starts at top 30, since a box from 29 ends by 49.
    const auto first = std::lower_bound(edges.begin(), edges.end(), point - reach,
                                        [](const Edge& edge, std::int64_t at) { return edge.at < at; });
    const auto last = std::upper_bound(first, edges.end(), std::int64_t{point},
                                       [](std::int64_t at, const Edge& edge) { return at < edge.at; });
    return std::make_pair(first, last);
  };
  const auto vertical = near(byTop_, y, tallest_);
  const auto horizontal = near(byLeft_, x, widest_);
  // Either window includes every box holding the point, so the choice affects only the work.
  const auto [first, last] =
      vertical.second - vertical.first <= horizontal.second - horizontal.first ? vertical : horizontal;
  std::vector<std::size_t> result;
  for (auto edge = first; edge != last; ++edge) {
    const Box& box = boxes_[edge->box];
    if (box.left <= x && x <= box.right && box.top <= y && y <= box.bottom) result.push_back(edge->box);
  }
  // Matches arrive in edge order, not list order.
  std::sort(result.begin(), result.end());
  return result;
}
