// JSONPoint.h - one bend point of a connection.
#pragma once

#include "data/Nullable.h"
#include "data/RecordAccessors.h"

class JSONPoint {
public:
  Int x;  // absent by default
  Int y;

  JSONPoint() = default;
  JSONPoint(Int x, Int y) : x(x), y(y) {}

  // Rounds each value half up to a 32-bit integer; beyond the range gives the
  // nearest limit, not-a-number gives 0.
  void setLocation(double x, double y);

  LINTAVO_ACCESSORS(X, x)
  LINTAVO_ACCESSORS(Y, y)

  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("x", self.x);
    visit("y", self.y);
  }
};
