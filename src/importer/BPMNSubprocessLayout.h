// BPMNSubprocessLayout.h - fits the contents of Bizagi sub-processes into their boxes.
#pragma once

#include <unordered_set>

#include "importer/BPMNContext.h"

class BPMNGenerator;
class JSONBinding;

// Bizagi documents place the nodes of an expanded sub-process apart from
// the sub-process shape: the nodes are moved as one block into the box, the
// box is sized to wrap them, and the flows into the sub-process are fitted
// to the new box.
class BPMNSubprocessLayout {
public:
  explicit BPMNSubprocessLayout(BPMNGenerator& generator);

  void setSubprocessesElementPositions();
  void setSubprocessElementPositions(const BPMNContext::TaskContext& task,
                                     const BPMNContext::SubProcessContext& subProcess);

private:
  BPMNGenerator& generator_;
  // A flow listed twice is fitted once.
  std::unordered_set<const JSONBinding*> fittedFlows_;
};
