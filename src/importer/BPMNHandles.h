// BPMNHandles.h - chooses the handle of a shape nearest to a connection's way point.
#pragma once

#include <cstdint>
#include <vector>

#include "data/JSONPoint.h"

class JSONElement;

// Handles are measured on the element's stored box; the families and the
// order in which their candidate points are tried decide ties.
class BPMNHandles {
public:
  BPMNHandles() = delete;

  // One candidate point and the handle it stands for.
  struct Candidate {
    std::int32_t x;
    std::int32_t y;
    int handle;
  };

  // The handle of the candidate point nearest to the point; 0 when none lies
  // nearer than 999.
  static int getHandle(const JSONElement& element, const JSONPoint& point);
  static int getHandleForEvent(const JSONElement& element, const JSONPoint& point);
  static int getHandleForAssociation(const JSONElement& element, const JSONPoint& point);
  static int getHandleForGateway(const JSONElement& element, const JSONPoint& point);
  static int getHandleForTask(const JSONElement& element, const JSONPoint& point);
  static int getHandleForPool(const JSONElement& element, const JSONPoint& point);

  // The top, bottom, left and right middles of the element's stored box.
  static std::vector<JSONPoint> getSideMiddles(const JSONElement& element);

  // The distance between two points. Computed wide, so points far apart are
  // simply far instead of wrapping into a false near match.
  static double distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);

  // The index of the first candidate strictly nearer than the bound and
  // nearer than every earlier one; -1 when none is.
  static int nearest(const std::vector<Candidate>& candidates, std::int32_t x, std::int32_t y,
                     double bound);
};
