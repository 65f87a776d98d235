// JSONPoint.cpp - rounding of computed bend points.
#include "data/JSONPoint.h"

#include <cmath>
#include <limits>

namespace {
std::int32_t roundHalfUp(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::floor(value + 0.5);
  // Both limits are tested before the cast, which is undefined for a double outside the integer's
  // range.
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}
}  // namespace

void JSONPoint::setLocation(double newX, double newY) {
  x = roundHalfUp(newX);
  y = roundHalfUp(newY);
}
