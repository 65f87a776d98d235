// BPMNSubprocessLayout.cpp - block move, box size and incoming flows of Bizagi sub-processes.
#include "importer/BPMNSubprocessLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "importer/BPMNDiagramPositions.h"
#include "importer/BPMNGenerator.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"

namespace {

// Margins around the block of nodes inside the box.
constexpr std::int32_t kMarginSide = 25;
constexpr std::int32_t kMarginTop = 60;
// Together with the top margin this makes the box 100 higher than the block of nodes.
constexpr std::int32_t kMarginBottom = 40;

bool hasSizeLimits(int code) {
  return BPMNUtils::isEventType(code) || BPMNUtils::isGatewayType(code) ||
         (code >= BPMNConstants::DATA_INPUT && code <= BPMNConstants::DATA_COLLECTION_OUTPUT) ||
         code == BPMNConstants::DATA_OBJECT;
}

// Used for measuring only: the limited size shapes the box, while the element keeps its own width
// and height.
std::int32_t limited(std::int32_t size, int minimum, int maximum) {
  if (size > maximum) return maximum;
  if (size < minimum) return minimum;
  return size;
}

}  // namespace

BPMNSubprocessLayout::BPMNSubprocessLayout(BPMNGenerator& generator) : generator_(generator) {}

void BPMNSubprocessLayout::setSubprocessesElementPositions() {
  if (generator_.getVendor() != BPMNVendors::BIZAGI) return;
  for (const auto& [processId, process] : generator_.getContext().getProcesses()) {
    for (const auto& [nodeId, node] : process->getTasks()) {
      const Int& code = node->getElement().type;
      // Nodes with an absent or negative type code are passed over.
      if (!code || *code < 0) continue;
      // Only the record generated under this very node is laid out with it.
      if (const auto* subProcess = generator_.getSubProcessOf(*node)) {
        setSubprocessElementPositions(*node, *subProcess);
      }
    }
  }
}

// Works in three steps: measure the block, resize the box and move the nodes, then refit the
// incoming flows. The box keeps its position. With the box at (100, 100) and nodes at (500, 300)
// sized 90 by 60 and (650, 320) sized 100 by 80, the block spans 250 by 100. The box becomes 300
// by 200, and the nodes move to (125, 160) and (275, 180).
void BPMNSubprocessLayout::setSubprocessElementPositions(const BPMNContext::TaskContext& task,
                                                         const BPMNContext::SubProcessContext& subProcess) {
  if (subProcess.getTasks().empty()) return;

  // Measure the block of nodes before anything moves.
  std::vector<JSONElement*> members;
  std::unordered_set<const JSONElement*> seen;
  // The extremes start inverted so that the first measured node sets all four.
  std::int32_t minX = std::numeric_limits<std::int32_t>::max();
  std::int32_t minY = std::numeric_limits<std::int32_t>::max();
  std::int32_t maxX = std::numeric_limits<std::int32_t>::min();
  std::int32_t maxY = std::numeric_limits<std::int32_t>::min();
  JSONElement* box = generator_.getTaskDefinition(task.getId());
  if (!box) return;
  for (const auto& [nodeId, node] : subProcess.getTasks()) {
    // Leaving here is harmless to the drawing, as the loop only measures and no element has been
    // changed yet.
    if (!node->getId()) return;  // a node without id leaves the whole sub-process as drawn
    JSONElement* element = generator_.getTaskDefinition(node->getId());
    // A node that resolves to the box itself, or to a node already measured,
    // must not be moved twice.
    if (!element || element == box || !seen.insert(element).second) continue;
    const int code = required(element->type, "type");
    if (code < 0) continue;  // text and images stay where they are
    const std::int32_t x = required(element->x, "x");
    const std::int32_t y = required(element->y, "y");
    std::int32_t w = required(element->width, "width");
    std::int32_t h = required(element->height, "height");
    if (hasSizeLimits(code)) {
      w = limited(w, BPMNUtils::getMinWidth(code), BPMNUtils::getMaxWidth(code));
      h = limited(h, BPMNUtils::getMinHeight(code), BPMNUtils::getMaxHeight(code));
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, add32(x, w));
    maxY = std::max(maxY, add32(y, h));
    members.push_back(element);
  }
  // Without a measured node the extremes still hold their starting values and would give a
  // meaningless box size.
  if (members.empty()) return;

  const std::int32_t boxX = required(box->x, "x");
  const std::int32_t boxY = required(box->y, "y");
  box->width = add32(sub32(maxX, minX), 2 * kMarginSide);
  box->height = add32(sub32(maxY, minY), kMarginTop + kMarginBottom);
  for (JSONElement* element : members) {
    // Each node keeps its offset from the block's top left corner, so the arrangement inside the
    // block is unchanged.
    element->x = add32(add32(boxX, sub32(*element->x, minX)), kMarginSide);
    element->y = add32(add32(boxY, sub32(*element->y, minY)), kMarginTop);
  }

  // Taken from the new box size, so these must follow the resize. A box of 300 by 200 gives 75 and
  // 25.
  const std::int32_t quarterWidth = *box->width / 4;
  const std::int32_t eighthHeight = *box->height / 8;
  for (const Text& flowId : task.getIncomingsRef()) {
    JSONBinding* binding = generator_.getBindingById(flowId);
    if (!binding || fittedFlows_.count(binding)) continue;
    const JSONElement* source = generator_.getTaskDefinition(binding->fromElementId);
    const BPMNContext::EdgeContext* edge = generator_.getContext().getEdgeContext(flowId);
    if (!source || !edge) continue;  // nothing to fit it with: left as drawn
    // Marked only once source and edge are known, so a flow skipped above can still be fitted in a
    // later call.
    fittedFlows_.insert(binding);

    // The inner points are rebuilt from the edge's way points, which drops those the binding had
    // before.
    binding->points.emplace();
    const std::vector<JSONPoint>& wayPoints = edge->getWayPoints();
    const std::size_t count = wayPoints.size();
    // A flow whose fromHandle is already 4 keeps its handle and its start point.
    if (count >= 1 && binding->fromHandle != 4) {
      binding->fromHandle = BPMNGenerator::getHandle(*source, wayPoints.front());
      binding->fromX = wayPoints.front().x;
      binding->fromY = wayPoints.front().y;
    }
    // Inner way points only, since the first and last become the flow's ends. Writing i + 1 <
    // count avoids the unsigned wrap that count - 1 would give for an empty list.
    for (std::size_t i = 1; i + 1 < count; ++i) {
      const std::int32_t x = wayPoints[i].x.value_or(0);
      binding->points->push_back(std::make_unique<JSONPoint>(std::max(x, sub32(x, quarterWidth)), wayPoints[i].y));
    }
    if (count >= 2) {
      const std::int32_t x = wayPoints.back().x.value_or(0);
      const std::int32_t y = wayPoints.back().y.value_or(0);
      const JSONPoint end(std::max(x, sub32(x, quarterWidth)), std::max(y, add32(y, eighthHeight)));
      // The handle is chosen against the resized box and the adjusted end, the same point that is
      // stored below.
      binding->toHandle = BPMNGenerator::getHandle(*box, end);
      binding->toX = end.x;
      binding->toY = end.y;
    }
    if (const BPMNContext::LabelContext* label = edge->getLabelContext()) {
      BPMNDiagramPositions::setEdgeLabel(*binding, *label);
    }
  }
}
