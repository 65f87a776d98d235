// BPMNContext.h - the parse context tree: what the import read from one document, keyed by its ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "data/Nullable.h"
#include "importer/ModelRecord.h"
#include "importer/OrderedMap.h"
#include "util/IdTable.h"
#include "util/BPMNConstants.h"

// The root of the records filled while the document streams by. Every record
// that stands for a model node or connection already carries its model
// record, which the generator completes and places. Ids are Text: an absent
// id is a key like any other. Tables iterate in document order.
class BPMNContext : public BPMNConstants {
public:
  template <class Record>
  using Table = OrderedMap<Text, Record>;

  // A record that carries a model element and the maker's custom attributes.
  class ElementContext {
  public:
    virtual ~ElementContext() = default;
    virtual JSONElement& getElement() = 0;

    // Names and values arrive separately, a name before its value.
    void addAttrName(Text name);
    void addAttrValue(Text value);
    const std::vector<Text>& getAttrNames() const;
    // One shorter than the names while the last name waits for its value.
    const std::vector<Text>& getAttrValues() const;
    void copyAttributesOf(const ElementContext& other);

  private:
    // Only some makers write custom attributes: most records have none.
    struct CustomAttributes {
      std::vector<Text> names;
      std::vector<Text> values;
    };
    CustomAttributes& attributes();

    std::unique_ptr<CustomAttributes> attributes_;
  };

  // What nodes and boundary events share: an id, a model element, and for
  // an attached event its host and whether it interrupts.
  class NodeContext : public ElementContext {
  public:
    NodeContext(Text id, Text attachedToRef, bool cancelActivity)
        : id(std::move(id)), attachedRef(std::move(attachedToRef)), interrupt(cancelActivity) {}
    JSONElement& getElement() override { return element.get(); }

    // The code and its class name; the colours stay as they were.
    void setType(int type);
    const Text& getId() const { return id; }
    const Text& getAttachedRef() const { return attachedRef; }
    bool isInterrupt() const { return interrupt; }
    bool getHasEvent() const { return hasEvent; }
    void setHasEvent(bool value) { hasEvent = value; }

    Text id;
    ModelRecord<JSONElement> element;  // its id is left for the generator
    Text attachedRef;
    bool interrupt = false;  // cancelActivity of a boundary event
    bool hasEvent = false;   // an event definition has been applied
  };

  // A flow node, data element, annotation, image or text node, sub-process
  // or call activity; inside a sub-process also a boundary event.
  class TaskContext : public NodeContext {
  public:
    // attachedToRef is "" for an ordinary node.
    TaskContext(Text id, const Text& name, int type, Text attachedToRef, bool cancelActivity);

    bool isMarked() const { return marked; }
    void setMarked(bool value) { marked = value; }
    bool isMultipleInstance() const { return multipleInstance; }
    void setMultipleInstance(bool value) { multipleInstance = value; }
    bool isCatchEvent() const { return catchEvent; }
    void setCatchEvent(bool value) { catchEvent = value; }
    bool isThrowEvent() const { return throwEvent; }
    void setThrowEvent(bool value) { throwEvent = value; }
    bool isParallelMultiple() const { return parallelMultiple; }
    void setParallelMultiple(bool value) { parallelMultiple = value; }
    void addIncomingRef(Text flowId) { incomingsRef.push_back(std::move(flowId)); }
    void addOutgoingRef(Text flowId) { outgoingsRef.push_back(std::move(flowId)); }
    const std::vector<Text>& getIncomingsRef() const { return incomingsRef; }
    const std::vector<Text>& getOutgoingsRef() const { return outgoingsRef; }

    std::vector<Text> incomingsRef;  // always present
    std::vector<Text> outgoingsRef;
    bool catchEvent = false;
    bool throwEvent = false;
    bool multipleInstance = false;
    bool parallelMultiple = false;
    bool marked = false;
  };

  // A boundary event of a process (one inside a sub-process is a TaskContext).
  class BoundaryEventContext : public NodeContext {
  public:
    BoundaryEventContext(Text id, const Text& name, int type, Text attachedToRef, bool cancelActivity);

    bool isMultipleParallel() const { return multipleParallel; }
    void setMultipleParallel(bool value) { multipleParallel = value; }

    bool multipleParallel = false;
  };

  class LaneContext : public ElementContext {
  public:
    explicit LaneContext(const Text& name);
    JSONElement& getElement() override { return element.get(); }

    void addRefNode(Text nodeId) { refNodes.push_back(std::move(nodeId)); }
    const std::vector<Text>& getRefNodes() const { return refNodes; }

    ModelRecord<JSONElement> element;
    std::vector<Text> refNodes;  // flowNodeRef texts, always present
  };

  class ParticipantContext : public ElementContext {
  public:
    // An absent processRef makes a collapsed pool; an empty one does not.
    ParticipantContext(const Text& name, Text processRef);
    JSONElement& getElement() override { return element.get(); }

    const Text& getProcessRef() const { return processRef; }

    ModelRecord<JSONElement> element;
    Text processRef;
  };

  class GroupContext : public ElementContext {
  public:
    explicit GroupContext(const Text& id);
    JSONElement& getElement() override { return element.get(); }

    ModelRecord<JSONElement> element;
    // The category value whose text tools show as the group's title.
    Text categoryValueRef;
  };

  // A sequence flow, association, data association or message flow.
  class BindingContext {
  public:
    BindingContext(const Text& name, Text sourceRef, Text targetRef, int messageType);

    JSONBinding& getBinding() { return binding.get(); }
    const Text& getSourceRef() const { return sourceRef; }
    void setSourceRef(Text ref) { sourceRef = std::move(ref); }
    const Text& getTargetRef() const { return targetRef; }
    void setTargetRef(Text ref) { targetRef = std::move(ref); }

    ModelRecord<JSONBinding> binding;
    Text sourceRef;
    Text targetRef;
  };

  // The contents of one expanded sub-process or transaction.
  class SubProcessContext {
  public:
    explicit SubProcessContext(Text id) : id(std::move(id)) {}

    TaskContext& addTask(const Text& id, const Text& name, int type, const Text& attachedToRef,
                         bool cancelActivity);
    BindingContext& addBinding(const Text& id, const Text& name, const Text& sourceRef,
                               const Text& targetRef);
    Table<TaskContext>& getTasks() { return tasks; }
    const Table<TaskContext>& getTasks() const { return tasks; }
    Table<BindingContext>& getBindings() { return bindings; }
    const Table<BindingContext>& getBindings() const { return bindings; }
    const Text& getId() const { return id; }

    Text id;
    Table<TaskContext> tasks;
    Table<BindingContext> bindings;
  };

  class ProcessContext {
  public:
    explicit ProcessContext(Text id) : id(std::move(id)) {}

    LaneContext& addLane(const Text& id, const Text& name);
    TaskContext& addTask(const Text& id, const Text& name, int type);
    // Keyed by the id of the sub-process node, however deeply it is nested.
    SubProcessContext& addSubProcess(const Text& id);
    BoundaryEventContext& addBoundaryEvent(const Text& id, const Text& name, int type,
                                           const Text& attachedToRef, bool cancelActivity);
    BindingContext& addBinding(const Text& id, const Text& name, const Text& sourceRef,
                               const Text& targetRef);
    // Empty name and ends; the reader fills the ends later.
    BindingContext& addBinding(const Text& id);

    Table<LaneContext>& getLanes() { return lanes; }
    const Table<LaneContext>& getLanes() const { return lanes; }
    Table<TaskContext>& getTasks() { return tasks; }
    const Table<TaskContext>& getTasks() const { return tasks; }
    Table<SubProcessContext>& getSubs() { return subs; }
    const Table<SubProcessContext>& getSubs() const { return subs; }
    Table<BoundaryEventContext>& getBoundaryEvents() { return boundaryEvents; }
    const Table<BoundaryEventContext>& getBoundaryEvents() const { return boundaryEvents; }
    Table<BindingContext>& getBindings() { return bindings; }
    const Table<BindingContext>& getBindings() const { return bindings; }
    const Text& getId() const { return id; }

    Text id;
    Table<LaneContext> lanes;
    Table<TaskContext> tasks;
    Table<SubProcessContext> subs;
    Table<BoundaryEventContext> boundaryEvents;
    Table<BindingContext> bindings;
  };

  class ColaborationContext {
  public:
    explicit ColaborationContext(Text name) : name(std::move(name)) {}

    ParticipantContext& addParticipantContext(const Text& id, const Text& name, const Text& processRef);
    GroupContext& addGroup(const Text& id);
    BindingContext& addMessageFlow(const Text& id, const Text& name, const Text& sourceRef,
                                   const Text& targetRef, int messageType);
    Table<ParticipantContext>& getParticipants() { return participants; }
    const Table<ParticipantContext>& getParticipants() const { return participants; }
    Table<GroupContext>& getGroups() { return groups; }
    const Table<GroupContext>& getGroups() const { return groups; }
    Table<BindingContext>& getMessageFlows() { return messageFlows; }
    const Table<BindingContext>& getMessageFlows() const { return messageFlows; }
    const Text& getName() const { return name; }

    Text name;
    Table<ParticipantContext> participants;
    Table<GroupContext> groups;
    Table<BindingContext> messageFlows;
  };

  // The box of a shape or a label, in diagram units.
  class BoundsContext {
  public:
    void setBounds(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };

  class LabelContext : public BoundsContext {
  public:
    explicit LabelContext(Text id) : id(std::move(id)) {}

    const Text& getId() const { return id; }

    Text id;
  };

  // What shapes and edges share: their own id and the id of what they draw.
  // Most tools name a shape or edge after its element with "_di" appended;
  // such an id is kept as that fact alone, as a diagram holds tens of
  // thousands of them and reads them only to report a bad reference.
  class DiagramElementContext {
  public:
    DiagramElementContext(Text id, Text bpmnElement);

    Text getId() const;
    const Text& getElementRef() const { return bpmnElement; }

    Text bpmnElement;

  private:
    Text ownId_;               // absent when derived from bpmnElement
    bool idDerived_ = false;  // the id is bpmnElement + "_di"
  };

  class ShapeContext : public BoundsContext, public DiagramElementContext {
  public:
    ShapeContext(Text id, Text bpmnElement) : DiagramElementContext(std::move(id), std::move(bpmnElement)) {}

    bool isMarkerVisible() const { return markerVisible; }
    void setMarkerVisible(bool value) { markerVisible = value; }
    bool isSubprocessExpanded() const { return subprocessExpanded; }
    void setSubprocessExpanded(bool value) { subprocessExpanded = value; }
    // A new label with zero bounds, replacing any earlier one.
    LabelContext& createLabelContext(const Text& labelId);
    LabelContext* getLabelContext() const { return labelContext.get(); }

    bool markerVisible = false;
    bool subprocessExpanded = false;
    std::unique_ptr<LabelContext> labelContext;
  };

  class EdgeContext : public DiagramElementContext {
  public:
    EdgeContext(Text id, Text bpmnElement) : DiagramElementContext(std::move(id), std::move(bpmnElement)) {}

    const Text& getBindingRef() const { return bpmnElement; }
    std::vector<JSONPoint>& getWayPoints() { return wayPoints; }
    const std::vector<JSONPoint>& getWayPoints() const { return wayPoints; }
    LabelContext& createLabelContext(const Text& labelId);
    LabelContext* getLabelContext() const { return labelContext.get(); }

    std::vector<JSONPoint> wayPoints;
    std::unique_ptr<LabelContext> labelContext;
  };

  class DiagramPlaneContext {
  public:
    DiagramPlaneContext(Text id, Text bpmnElement, std::size_t* revision)
        : id(std::move(id)), bpmnElement(std::move(bpmnElement)), revision_(revision) {}

    ShapeContext& addShape(const Text& shapeId, const Text& elementRef);
    EdgeContext& addEdge(const Text& edgeId, const Text& bindingRef);
    const std::vector<std::unique_ptr<ShapeContext>>& getTaskShapes() const { return taskShapes; }
    const std::vector<std::unique_ptr<EdgeContext>>& getEdges() const { return edges; }
    const Text& getId() const { return id; }
    const Text& getBpmnElement() const { return bpmnElement; }

    Text id;
    Text bpmnElement;
    std::vector<std::unique_ptr<ShapeContext>> taskShapes;
    std::vector<std::unique_ptr<EdgeContext>> edges;

  private:
    std::size_t* revision_;  // the root's, so its look-up index knows it is stale
  };

  class DiagramContext {
  public:
    explicit DiagramContext(std::size_t* revision) : revision_(revision) {}

    DiagramPlaneContext& addPlane(const Text& planeId, const Text& bpmnElement);
    const std::vector<std::unique_ptr<DiagramPlaneContext>>& getPlanes() const { return planes; }

    std::vector<std::unique_ptr<DiagramPlaneContext>> planes;

  private:
    std::size_t* revision_;
  };

  BPMNContext() = default;
  // Records point back at the root, so it stays where it was made.
  BPMNContext(const BPMNContext&) = delete;
  BPMNContext& operator=(const BPMNContext&) = delete;

  ColaborationContext& addColaborationContext(const Text& id, const Text& name);
  ProcessContext& addProcessContext(const Text& id);
  DiagramContext& addDiagramContext(const Text& id);
  // A group written inside a process, as tools do for a diagram without
  // pools; the model keeps it beside the collaborations' groups.
  GroupContext& addProcessGroup(const Text& id);

  Table<ColaborationContext>& getColaboration() { return colaborations; }
  const Table<ColaborationContext>& getColaboration() const { return colaborations; }
  Table<ProcessContext>& getProcesses() { return processes; }
  const Table<ProcessContext>& getProcesses() const { return processes; }
  Table<DiagramContext>& getDiagram() { return diagrams; }
  const Table<DiagramContext>& getDiagram() const { return diagrams; }
  Table<GroupContext>& getProcessGroups() { return processGroups; }
  const Table<GroupContext>& getProcessGroups() const { return processGroups; }

  // The first shape (edge) naming id, walking diagrams, planes and records in
  // their order; null when none does. An absent id matches nothing.
  ShapeContext* getShapeContext(const Text& id) const;
  EdgeContext* getEdgeContext(const Text& id) const;

  Table<ColaborationContext> colaborations;
  Table<ProcessContext> processes;
  Table<DiagramContext> diagrams;
  Table<GroupContext> processGroups;
  // The texts of the document's category values by id, for group titles.
  std::unordered_map<std::string, std::string> categoryValues;

private:
  void refreshIndex() const;

  // Counts changes to diagrams, planes, shapes and edges; the index of first
  // shapes and edges by element id is rebuilt when it lags behind.
  std::size_t revision_ = 0;
  mutable std::size_t indexedRevision_ = static_cast<std::size_t>(-1);
  // Keyed by the records' own element ids, which share their strings.
  mutable IdTable<Text, ShapeContext*> firstShapes_;
  mutable IdTable<Text, EdgeContext*> firstEdges_;
};
