// BPMNDiagramPositions.cpp - planes, shapes, edges and lane order.
#include "importer/BPMNDiagramPositions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONElementOptions.h"
#include "data/JSONPoint.h"
#include "importer/BPMNGenerator.h"
#include "util/BPMNConstants.h"
#include "util/Int32.h"

namespace {

std::string noReference(const char* what, const Text& id) {
  // An absent id is printed as the word null, for example: No element reference found for shape
  // 'null'.
  return std::string("No element reference found for ") + what + " '" + (id ? *id : std::string("null")) + "'";
}

JSONElementOptions& optionsOf(JSONElement& element) {
  // Options are created on first need, so callers can set a flag without checking whether the
  // element has any yet.
  if (!element.options) element.options = std::make_unique<JSONElementOptions>();
  return *element.options;
}

}  // namespace

// The sub-process ids are collected once, here, so the processes and their sub-processes must be
// fully read before this object is made; one added later would have its plane rejected.
BPMNDiagramPositions::BPMNDiagramPositions(BPMNGenerator& generator)
    : generator_(generator), context_(generator.getContext()) {
  // The contents of an ad-hoc sub-process join the container around it, yet a
  // document may draw them in a plane of the ad-hoc sub-process's own, as the
  // export does; that plane still places them.
  auto addAdHocIds = [&](BPMNContext::Table<BPMNContext::TaskContext>& tasks) {
    for (const auto& [taskId, task] : tasks) {
      const JSONElement& element = task->getElement();
      // An ad-hoc flag that was never set counts as false.
      if (element.options && element.options->adhoc.value_or(false)) subProcessIds_.insert(taskId);
    }
  };
  for (const auto& [processId, process] : context_.getProcesses()) {
    addAdHocIds(process->getTasks());
    for (const auto& [subId, sub] : process->getSubs()) {
      // A process lists its sub-processes in one flat table whatever their nesting, so this loop
      // reaches the inner ones without recursion.
      subProcessIds_.insert(subId);
      addAdHocIds(sub->getTasks());
    }
  }
}

bool BPMNDiagramPositions::isKnownPlaneReference(const Text& reference) const {
  return context_.getColaboration().contains(reference) || context_.getProcesses().contains(reference) ||
         subProcessIds_.count(reference) != 0;
}

void BPMNDiagramPositions::setDiagramElements() {
  std::vector<const BPMNContext::DiagramPlaneContext*> accepted;
  for (const auto& [diagramId, diagram] : context_.getDiagram()) {
    for (const auto& plane : diagram->getPlanes()) {
      if (!isKnownPlaneReference(plane->getBpmnElement())) {
        // An unknown plane is reported and left out with all its shapes and edges, while the
        // remaining planes are still placed.
        generator_.addError(noReference("plane", plane->getId()));
        continue;
      }
      accepted.push_back(plane.get());
    }
  }
  // Every shape first: an edge of one plane often ends at a node drawn in
  // another (a message flow of the collaboration from a task inside a
  // collapsed sub-process), and its handles must be measured against that
  // node's real box, not the empty one it has before its plane is read.
  for (const auto* plane : accepted) setShapes(*plane);
  for (const auto* plane : accepted) setEdges(*plane);
}

void BPMNDiagramPositions::setShapes(const BPMNContext::DiagramPlaneContext& plane) {
  LanesByPool lanesByPool;
  // This maps each pool to its index in lanesByPool, so the groups stay in the order their pools
  // are first met. Lanes of pools A, B, A use slots 0, 1 and 0 again.
  std::unordered_map<const JSONElement*, std::size_t> poolSlots;
  for (const auto& shape : plane.getTaskShapes()) {
    const Text& reference = shape->getElementRef();
    if (!reference || reference->empty()) {
      generator_.addError(noReference("shape", shape->getId()));
      continue;
    }
    JSONElement* element = generator_.getTaskDefinition(reference);
    // A reference that is present but leads to no element is passed over without an error, unlike
    // a missing or empty one.
    if (!element) continue;
    if (element->type == BPMNConstants::LANE) {
      JSONElement* pool = generator_.getTaskDefinition(element->poolId);
      auto [slot, isNew] = poolSlots.emplace(pool, lanesByPool.size());
      if (isNew) lanesByPool.emplace_back(pool, std::vector<JSONElement*>());
      lanesByPool[slot->second].second.push_back(element);
    }
    element->x = shape->x;
    element->y = shape->y;
    element->width = shape->width;
    element->height = shape->height;
    if (const BPMNContext::LabelContext* label = shape->getLabelContext()) {
      element->labelPosX = label->x;
      element->labelPosY = label->y;
      element->labelWidth = label->width;
      element->labelHeight = label->height;
    }
    if (element->type == BPMNConstants::GATEWAY_EXCLUSIVE) optionsOf(*element).marked = shape->isMarkerVisible();
    // The flag is only ever switched on: a shape that is not expanded leaves the element's earlier
    // state as it was.
    if (shape->isSubprocessExpanded()) {
      element->expanded = true;
      optionsOf(*element).expanded = true;
    }
    // A pool drawn without a box has no place in the diagram.
    if (element->type == BPMNConstants::POOL && shape->width == 0 && shape->height == 0) {
      // Both sizes must be zero for the pool to go. The deletion stays at the end of the loop body
      // because element must not be used after it.
      generator_.deleteTaskDefinition(*element);
    }
  }
  // Sorting waits until the loop is done, as a lane joins its group before its y is set. Lanes are
  // grouped within one plane, so numbering starts afresh for each plane.
  setLanesSequences(lanesByPool);
}

void BPMNDiagramPositions::setLanesSequences(LanesByPool& lanesByPool) {
  for (auto& [pool, lanes] : lanesByPool) {
    // Lanes are numbered from top to bottom, and the stable sort leaves lanes of equal y in the
    // order they were read. For y values 200, 80 and 80 the sequences become 2, 0 and 1.
    std::stable_sort(lanes.begin(), lanes.end(), [](const JSONElement* a, const JSONElement* b) {
      return required(a->y, "y") < required(b->y, "y");
    });
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i]->sequence = static_cast<std::int32_t>(i);
  }
}

void BPMNDiagramPositions::setEdges(const BPMNContext::DiagramPlaneContext& plane) {
  for (const auto& edge : plane.getEdges()) {
    const Text& reference = edge->getBindingRef();
    JSONBinding* binding = reference ? generator_.getBindingById(reference) : nullptr;
    if (!binding) {
      generator_.addError(noReference("edge", edge->getId()));
      continue;
    }
    const JSONElement* source = generator_.getTaskDefinition(binding->fromElementId);
    const JSONElement* target = generator_.getTaskDefinition(binding->toElementId);
    const std::vector<JSONPoint>& wayPoints = edge->getWayPoints();
    const std::size_t count = wayPoints.size();
    // A source handle of 4 was chosen on purpose and keeps its side.
    if (count >= 1 && binding->fromHandle != 4) {
      if (source) binding->fromHandle = BPMNGenerator::getHandle(*source, wayPoints.front());
      binding->fromX = wayPoints.front().x;
      binding->fromY = wayPoints.front().y;
    }
    if (count >= 3) {
      if (!binding->points) binding->points.emplace();
      // Only the inner way points are stored, since the first and last become the from and to
      // coordinates: of four points, those at 1 and 2 are added. They are appended to any points
      // the binding already has.
      for (std::size_t i = 1; i + 1 < count; ++i) {
        binding->points->push_back(std::make_unique<JSONPoint>(wayPoints[i].x, wayPoints[i].y));
      }
    }
    // A lone way point sets the start only; the end needs a second one.
    if (count >= 2) {
      if (target) binding->toHandle = BPMNGenerator::getHandle(*target, wayPoints.back());
      binding->toX = wayPoints.back().x;
      binding->toY = wayPoints.back().y;
    }
    if (const BPMNContext::LabelContext* label = edge->getLabelContext()) setEdgeLabel(*binding, *label);
  }
}

void BPMNDiagramPositions::setEdgeLabel(JSONBinding& binding, const BPMNContext::LabelContext& label) {
  // The binding stores the middle of the label's box, not its corner: x 100 with width 40 gives
  // 140 - 20 = 120. Shapes differ, as setShapes copies the label's corner unchanged.
  binding.labelX = sub32(add32(label.x, label.width), half32(label.width));
  binding.labelY = sub32(add32(label.y, label.height), half32(label.height));
  binding.labelWidth = label.width;
  binding.labelHeight = label.height;
}
