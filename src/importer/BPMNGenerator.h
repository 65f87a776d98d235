// BPMNGenerator.h - turns the parse context tree of one document into a process model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/JSONPoint.h"
#include "data/Nullable.h"
#include "importer/BPMNContext.h"
#include "importer/BPMNModelLookup.h"
#include "importer/BPMNVendors.h"
#include "util/BPMNConstants.h"
#include "util/IdTable.h"
#include "util/PairHash.h"

class JSONBinding;
class JSONElement;
class JSONProcess;

// Builds the model in phases: pools and groups, then per process its lanes,
// nodes, boundary events and flows, then message flows, diagram positions,
// the Bizagi sub-process layout and the connection ends at pools. Problems of
// the document become sentences in the model's importErrors; generation goes
// on past them.
class BPMNGenerator : public BPMNConstants {
public:
  using ProcessContext = BPMNContext::ProcessContext;
  using SubProcessContext = BPMNContext::SubProcessContext;
  using TaskContext = BPMNContext::TaskContext;
  using BoundaryEventContext = BPMNContext::BoundaryEventContext;
  using ElementContext = BPMNContext::ElementContext;
  using ColaborationContext = BPMNContext::ColaborationContext;
  using BindingContext = BPMNContext::BindingContext;
  using FlowTable = BPMNContext::Table<BindingContext>;

  explicit BPMNGenerator(BPMNContext& context);
  ~BPMNGenerator();
  BPMNGenerator(const BPMNGenerator&) = delete;
  BPMNGenerator& operator=(const BPMNGenerator&) = delete;

  void setVendor(BPMNVendors vendor) { vendor_ = vendor; }
  BPMNVendors getVendor() const { return vendor_; }
  // Called once per import.
  std::unique_ptr<JSONProcess> generateJSONProcess();

  // Services of the later phases.
  BPMNContext& getContext() { return context_; }
  JSONProcess& getJsonProcess() { return *jsonProcess_; }
  // The element with that id in the root model and, depth first, its nested
  // models; failing that in the model being filled. Null when none has it.
  JSONElement* getTaskDefinition(const Text& id) const;
  // The binding with that id in the root model and its nested models.
  JSONBinding* getBindingById(const Text& id) const;
  // Takes the element out of the root's element list, which is compacted
  // once when generation ends; look-ups by id find it until then.
  void deleteTaskDefinition(JSONElement& element);
  void addError(std::string message);
  // The sub-process record whose contents were generated under this node;
  // null for a node without one.
  SubProcessContext* getSubProcessOf(const TaskContext& node) const;
  void setMarked(JSONElement& element);
  void setMultiInstance(JSONElement& element);
  static int getHandle(const JSONElement& element, const JSONPoint& point);
  // The top, bottom, left and right middles of the element's box.
  static std::vector<JSONPoint> getPoints(const JSONElement& element);

private:
  void reserveRootTables();
  void generatePools();
  void generateGroups(BPMNContext::Table<BPMNContext::GroupContext>& groups);
  void generateProcessElements();
  void generateLanes(ProcessContext& process);
  JSONElement* getPool(const ProcessContext& process);
  void generateTasks(ProcessContext& process);
  void generateTasks(ProcessContext& process, SubProcessContext& subProcess);
  // scopeFlows: the flow table of the process or sub-process holding the node.
  void generateTask(const Text& id, ProcessContext& process, TaskContext& task, const FlowTable& scopeFlows);
  void generateBoundaryEvent(const Text& id, BoundaryEventContext& event, const TaskContext& host);
  void generateAttributes(ElementContext& record);
  void addTaskDefinition(std::unique_ptr<JSONElement> element);
  void addTaskBinding(std::unique_ptr<JSONBinding> binding);

  // Connections and validation.
  void generateBindings(FlowTable& flows, bool keyed);
  // Adds the flow's binding to the current model; false when an end names no
  // element generated so far.
  bool generateBinding(BindingContext& flow, bool keyed);
  void generateMessageFlows();
  void validateTaskBindings(const FlowTable& scopeFlows, const TaskContext& task);

  // Later phases.
  void setDiagramElements();
  void setSubprocessesElementPositions();
  void fixPoolBindings();
  void setBindingPositions(JSONBinding& binding, const JSONElement& source, const JSONElement& target);
  void setSourceBindingPosition(JSONBinding& binding, const JSONPoint& point, const JSONElement& source);
  void setTargetBindingPosition(JSONBinding& binding, const JSONPoint& point, const JSONElement& target);
  // Lets a removed pool take its lanes and the connections to it out of the
  // model, so that the model names no element it does not hold.
  void dropRemovedPools();

  JSONProcess& currentModel() const { return *processStack_.back(); }

  BPMNContext& context_;
  BPMNVendors vendor_ = BPMNVendors::OTHER;
  std::unique_ptr<JSONProcess> jsonProcess_;
  // The models being filled, the root at the bottom; the top receives new
  // elements and bindings.
  std::vector<JSONProcess*> processStack_;
  // Process id to the id of the pool generated for it.
  std::unordered_map<Text, Text> participantByProcess_;
  // Source and target ids of the flows generated so far, sharing the flow
  // records' own texts; a set.
  IdTable<std::pair<Text, Text>, bool, PairHash<Text, Text>> bindingKeys_;
  // Flows of a process with an end in a process generated after it; they are
  // tried again once every process has its elements.
  std::vector<BindingContext*> laterFlows_;
  std::int32_t sequenceCounter_ = 1;
  BPMNModelLookup lookup_;
  // Each sub-process record is generated once, under the first node that
  // reaches it, and never while it is open: a node repeating the id of an
  // enclosing sub-process must not descend into it again.
  std::unordered_map<const TaskContext*, SubProcessContext*> subOfNode_;
  std::unordered_set<const SubProcessContext*> usedSubs_;
  // Root elements taken out of the list; the list is compacted in the last
  // phase.
  std::unordered_set<const JSONElement*> pendingRemovals_;
  // Pools removed for an empty shape (and then their lanes), kept alive
  // while look-ups can reach them.
  std::vector<std::unique_ptr<JSONElement>> removedElements_;
};
