// BoxLocatorTest.cpp - the boxes that hold a point are found, borders included, in list order.
#include "export/BoxLocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Indexes = std::vector<std::size_t>;

TEST(BoxLocatorTest, FindsTheBoxesHoldingAPoint) {
  // Stacked, side by side, overlapping the others, and one that holds nothing.
  const BoxLocator locator({
      {0, 0, 100, 50},
      {0, 60, 100, 110},
      {200, 0, 300, 400},
      {50, 20, 250, 80},
      {10, 10, 5, 20},
  });
  struct Row {
    std::int32_t x;
    std::int32_t y;
    Indexes boxes;
  };
  const Row rows[] = {
      {0, 0, {0}},                         // top-left corner
      {100, 50, {0, 3}},                   // bottom-right corner of the first, inside the fourth
      {10, 55, {}},                        // in the gap between the stacked two
      {60, 70, {1, 3}},  {220, 300, {2}},  // low in the tall one, far from its top
      {250, 80, {2, 3}}, {7, 15, {0}},     // where the inverted box would lie
      {-1, 0, {}},       {301, 400, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("point " + std::to_string(row.x) + "," + std::to_string(row.y));
    EXPECT_EQ(locator.holding(row.x, row.y), row.boxes);
  }
}

TEST(BoxLocatorTest, ReachesAcrossTheWholeCoordinateRange) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const BoxLocator locator({{0, 0, 10, 10}, {kMin, kMin, kMax, kMax}});
  EXPECT_EQ(locator.holding(5, 5), (Indexes{0, 1}));
  EXPECT_EQ(locator.holding(kMax, kMin), (Indexes{1}));
  EXPECT_EQ(locator.holding(kMin, kMax), (Indexes{1}));
  EXPECT_TRUE(BoxLocator({}).holding(0, 0).empty());
}

}  // namespace
