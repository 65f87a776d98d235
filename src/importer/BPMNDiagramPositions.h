// BPMNDiagramPositions.h - carries the Diagram Interchange part into the generated model.
#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "importer/BPMNContext.h"

class BPMNGenerator;
class JSONBinding;
class JSONElement;

// Shape bounds become element positions and sizes, label bounds label boxes,
// edge way points end coordinates, handles and bend points; lanes are
// numbered top to bottom per pool and plane.
class BPMNDiagramPositions {
public:
  explicit BPMNDiagramPositions(BPMNGenerator& generator);

  void setDiagramElements();
  void setShapes(const BPMNContext::DiagramPlaneContext& plane);
  void setEdges(const BPMNContext::DiagramPlaneContext& plane);

  // Pools with the lanes a plane showed for them, in the order met.
  using LanesByPool = std::vector<std::pair<JSONElement*, std::vector<JSONElement*>>>;
  static void setLanesSequences(LanesByPool& lanesByPool);
  // The edge label's box, its position taken as the centre rounded up.
  static void setEdgeLabel(JSONBinding& binding, const BPMNContext::LabelContext& label);

private:
  bool isKnownPlaneReference(const Text& reference) const;

  BPMNGenerator& generator_;
  BPMNContext& context_;
  std::unordered_set<Text> subProcessIds_;
};
