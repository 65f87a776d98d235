// BPMNHandles.cpp - handle families and nearest-point searches.
#include "importer/BPMNHandles.h"

#include <cmath>

#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "util/BPMNConstants.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"

namespace {

// Searches for a handle start from this bound; a point as far away as this
// from every candidate gets handle 0.
constexpr double kHandleBound = 999.0;

// The box as the handle search measures it.
struct Box {
  std::int32_t x;
  std::int32_t y;
  std::int32_t w;
  std::int32_t h;
};

// The result is a local copy, so a caller such as getHandleForAssociation may change the sizes
// without touching the element.
Box boxOf(const JSONElement& element) {
  return {required(element.x, "x"), required(element.y, "y"), required(element.width, "width"),
          required(element.height, "height")};
}

// The handle of the side middle nearest to the point; the sides are tried
// left, right, top, bottom and carry the family's own numbers.
struct SideNumbers {
  // The members follow the order in which sideHandle lists its candidates, and the tables below
  // are filled by position, so reordering them renumbers the handles.
  int left;
  int right;
  int top;
  int bottom;
};
// Read by position, the top side is 0 here and 2 in the square family, while the bottom is 3 in
// both.
constexpr SideNumbers kRoundShapeSides{1, 2, 0, 3};   // events, data, annotations
constexpr SideNumbers kSquareShapeSides{0, 1, 2, 3};  // task-like shapes, gateways

// nearest answers with an index into the candidates, which is translated here into that
// candidate's handle. A missing coordinate counts as 0. Handle 0 is also a real side or corner, so
// the result does not tell "nothing near" apart.
int bestHandle(const std::vector<BPMNHandles::Candidate>& candidates, const JSONPoint& point) {
  const int best = BPMNHandles::nearest(candidates, point.x.value_or(0), point.y.value_or(0), kHandleBound);
  return best < 0 ? 0 : candidates[static_cast<std::size_t>(best)].handle;
}

// With x 100, y 50, width 80 and height 60, the right middle is (180, 80). A point exactly there
// has distance 0 and gets 1 in the square family, 2 in the round one. At the centre of a square
// box all four sides tie, and the left one wins.
int sideHandle(const Box& box, const JSONPoint& point, const SideNumbers& sides) {
  const std::int32_t midX = add32(box.x, half32(box.w));
  const std::int32_t midY = add32(box.y, half32(box.h));
  return bestHandle({{box.x, midY, sides.left},
                     {add32(box.x, box.w), midY, sides.right},
                     {midX, box.y, sides.top},
                     {midX, add32(box.y, box.h), sides.bottom}},
                    point);
}

bool isHandleEventType(int code) {
  switch (code) {
    case 0: case 2: case 4: case 5: case 6: case 13: case 14: case 15: case 16: case 18:
    case 20: case 21: case 22: case 27: case 28: case 29: case 30: case 31: case 32:
    case 40: case 41: case 42: case 99: case 100:
      return true;
    default:
      // Both ends of the range count, so 105 and 113 are event codes too.
      return code >= 105 && code <= 113;
  }
}

bool isHandleGatewayType(int code) {
  return code == BPMNConstants::GATEWAY_EXCLUSIVE || code == BPMNConstants::GATEWAY_INCLUSIVE ||
         code == BPMNConstants::GATEWAY_PARALLEL;
}

}  // namespace

// The first matching family wins, so the order of the tests matters if a code belongs to two of
// them. Whatever no test claims is measured like a task.
int BPMNHandles::getHandle(const JSONElement& element, const JSONPoint& point) {
  const int code = required(element.type, "type");
  if (isHandleEventType(code)) return getHandleForEvent(element, point);
  if (BPMNUtils::isAssociationType(code)) return getHandleForAssociation(element, point);
  if (isHandleGatewayType(code)) return getHandleForGateway(element, point);
  if (code == BPMNConstants::POOL) return getHandleForPool(element, point);
  return getHandleForTask(element, point);
}

int BPMNHandles::getHandleForEvent(const JSONElement& element, const JSONPoint& point) {
  return sideHandle(boxOf(element), point, kRoundShapeSides);
}

int BPMNHandles::getHandleForAssociation(const JSONElement& element, const JSONPoint& point) {
  // Data shapes drawn without a size are measured at their usual size.
  Box box = boxOf(element);
  // Width and height are replaced independently, and only when exactly 0. An element at x 100
  // without a width has its right middle at 140.
  if (box.w == 0) box.w = 40;
  if (box.h == 0) box.h = 50;
  return sideHandle(box, point, kRoundShapeSides);
}

int BPMNHandles::getHandleForGateway(const JSONElement& element, const JSONPoint& point) {
  return sideHandle(boxOf(element), point, kSquareShapeSides);
}

int BPMNHandles::getHandleForTask(const JSONElement& element, const JSONPoint& point) {
  return sideHandle(boxOf(element), point, kSquareShapeSides);
}

// Corners get the even numbers and side middles the odd ones. For a pool at (0, 0) sized 600 by
// 200, the point (600, 100) is the right middle and gives 3.
int BPMNHandles::getHandleForPool(const JSONElement& element, const JSONPoint& point) {
  const Box box = boxOf(element);
  const std::int32_t right = add32(box.x, box.w);
  const std::int32_t bottom = add32(box.y, box.h);
  const std::int32_t midX = add32(box.x, half32(box.w));
  const std::int32_t midY = add32(box.y, half32(box.h));
  // Clockwise from the top-left corner.
  return bestHandle({{box.x, box.y, 0}, {midX, box.y, 1}, {right, box.y, 2}, {right, midY, 3},
                     {right, bottom, 4}, {midX, bottom, 5}, {box.x, bottom, 6}, {box.x, midY, 7}},
                    point);
}

// The order is top, bottom, left, right, unlike the candidate order of sideHandle, so an index
// into this list is not a handle.
std::vector<JSONPoint> BPMNHandles::getSideMiddles(const JSONElement& element) {
  const Box box = boxOf(element);
  const std::int32_t midX = add32(box.x, half32(box.w));
  const std::int32_t midY = add32(box.y, half32(box.h));
  return {JSONPoint(midX, box.y), JSONPoint(midX, add32(box.y, box.h)), JSONPoint(box.x, midY),
          JSONPoint(add32(box.x, box.w), midY)};
}

double BPMNHandles::distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  // Widening one operand makes the whole subtraction 64-bit: 2147483647 minus -1 gives 2147483648,
  // which 32 bits cannot hold.
  const double dx = static_cast<double>(static_cast<std::int64_t>(ax) - bx);
  const double dy = static_cast<double>(static_cast<std::int64_t>(ay) - by);
  return std::sqrt(dx * dx + dy * dy);
}

int BPMNHandles::nearest(const std::vector<Candidate>& candidates, std::int32_t x, std::int32_t y,
                         double bound) {
  // Starting from the bound rather than from the first candidate rejects points at or beyond it.
  // With bound 999, distances 5, 3, 3 give index 1, and an empty list gives -1.
  double best = bound;
  int bestIndex = -1;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const double d = distance(x, y, candidates[i].x, candidates[i].y);
    // Only a strictly nearer point wins, so ties keep the one tried first.
    if (best > d) {
      best = d;
      bestIndex = static_cast<int>(i);
    }
  }
  return bestIndex;
}
