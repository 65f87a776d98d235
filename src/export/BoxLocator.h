// BoxLocator.h - which of many boxes hold a point, without trying every box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Answers which boxes of a fixed list hold a point, borders included. The
// boxes are sorted by their top and by their left edge, and a point is tried
// only against those whose top (or left) edge lies within reach of it, the
// reach being the height of the tallest box (or the width of the widest):
// whichever of the two gives fewer boxes. Diagrams stack pools and lanes in
// one direction, so that is a handful instead of all of them.
class BoxLocator {
public:
  struct Box {
    std::int32_t left = 0;
    std::int32_t top = 0;
    // As the caller's containment test computes them; a box whose right or
    // bottom lies before its left or top holds nothing.
    std::int32_t right = 0;
    std::int32_t bottom = 0;
  };

  explicit BoxLocator(std::vector<Box> boxes);

  // The positions in the list of the boxes that hold the point, ascending.
  std::vector<std::size_t> holding(std::int32_t x, std::int32_t y) const;

private:
  struct Edge {
    std::int32_t at;
    std::size_t box;
  };

  std::vector<Box> boxes_;
  std::vector<Edge> byTop_;   // boxes that can hold a point, by top edge
  std::vector<Edge> byLeft_;  // the same, by left edge
  std::int64_t tallest_ = 0;
  std::int64_t widest_ = 0;
};
