// BPMNContext.cpp - the parse records' constructors, tables and look-ups.
#include "importer/BPMNContext.h"

#include <string>
#include <string_view>
#include <utility>

#include "util/BPMNUtils.h"

namespace {

// The model element of a node record: the code's class name and colours.
void prepareNodeElement(JSONElement& element, Text name, int type) {
  element.name = std::move(name);
  element.type = type;
  element.className = BPMNUtils::getClassNameText(type);
  element.borderColor = BPMNUtils::getDefaultBorderColor(type);
  element.backgroundColor = BPMNUtils::getDefaultBackgroundColor(type);
  element.textColor = BPMNUtils::getDefaultTextColor(type);
}

// Pools and lanes share one look.
void preparePoolLikeElement(JSONElement& element, const Text& name, int type) {
  element.name = name;
  element.type = type;
  element.className = BPMNUtils::getClassNameText(type);
  element.borderColor = std::string("#a0a0a0");
  element.backgroundColor = std::string("#cccccf");
  element.textColor = std::string("#000000");
}

// Code and class name change together here so that they cannot disagree. The colours are left
// alone, which means a node given a new type through setType keeps the colours of the type it was
// built with.
void retype(JSONElement& element, int type) {
  element.type = type;
  element.className = BPMNUtils::getClassNameText(type);
}

}  // namespace

// The pair of lists is created on first use, so a record without custom attributes holds only a
// null pointer. Of the public methods only addAttrName comes through here; the others must cope
// with the pointer being null.
BPMNContext::ElementContext::CustomAttributes& BPMNContext::ElementContext::attributes() {
  if (!attributes_) attributes_ = std::make_unique<CustomAttributes>();
  return *attributes_;
}

void BPMNContext::ElementContext::addAttrName(Text name) {
  CustomAttributes& own = attributes();
  // If the previous name never got its value, an absent one is filled in first, so that values[i]
  // keeps belonging to names[i]. With names {a} and no values, adding b gives names {a, b} and
  // values {absent}, and the next value then lands at index 1, beside b.
  if (own.values.size() < own.names.size()) own.values.emplace_back();
  own.names.push_back(std::move(name));
}

void BPMNContext::ElementContext::addAttrValue(Text value) {
  if (!attributes_) return;  // no name waits for it
  // A value is taken only while exactly one name is waiting. With two names and one value it is
  // stored; a further value then finds two and two, and is dropped rather than shifting the pairs.
  if (attributes_->values.size() + 1 == attributes_->names.size()) attributes_->values.push_back(std::move(value));
}

const std::vector<Text>& BPMNContext::ElementContext::getAttrNames() const {
  // The getters return references, so a record without attributes needs a list that outlives the
  // call; one shared empty vector serves them all.
  static const std::vector<Text> kNone;
  return attributes_ ? attributes_->names : kNone;
}

const std::vector<Text>& BPMNContext::ElementContext::getAttrValues() const {
  static const std::vector<Text> kNone;
  return attributes_ ? attributes_->values : kNone;
}

void BPMNContext::ElementContext::copyAttributesOf(const ElementContext& other) {
  // This is a deep copy that replaces whatever the record held: later additions to either record
  // do not show in the other, and copying from a record without attributes clears this one.
  attributes_ = other.attributes_ ? std::make_unique<CustomAttributes>(*other.attributes_) : nullptr;
}

void BPMNContext::NodeContext::setType(int type) { retype(element.get(), type); }

BPMNContext::TaskContext::TaskContext(Text id, const Text& name, int type, Text attachedToRef,
                                      bool cancelActivity)
    : NodeContext(std::move(id), std::move(attachedToRef), cancelActivity) {
  // An absent name becomes an empty string here, so a task's model name is always present after
  // construction. BoundaryEventContext differs: it passes an absent name on as it is, and it sets
  // no colours.
  prepareNodeElement(element.get(), name ? name : Text(std::string()), type);
}

BPMNContext::BoundaryEventContext::BoundaryEventContext(Text id, const Text& name, int type,
                                                        Text attachedToRef, bool cancelActivity)
    : NodeContext(std::move(id), std::move(attachedToRef), cancelActivity) {
  JSONElement& model = element.get();
  model.name = name;
  retype(model, type);
}

BPMNContext::LaneContext::LaneContext(const Text& name) {
  preparePoolLikeElement(element.get(), name, LANE);
}

BPMNContext::ParticipantContext::ParticipantContext(const Text& name, Text processRef)
    : processRef(std::move(processRef)) {
  JSONElement& model = element.get();
  preparePoolLikeElement(model, name, POOL);
  // The member has to be read through this->, because the parameter of the same name hides it and
  // has already been moved from. Only presence counts: a processRef of "" still gives an open
  // pool.
  const bool collapsed = !this->processRef.has_value();
  model.collapsed = collapsed;
  model.options->collapsed = collapsed;
}

BPMNContext::GroupContext::GroupContext(const Text& id) {
  JSONElement& model = element.get();
  // Unlike the node records, whose model id is left for the generator, a group puts its id into
  // the model at once.
  model.id = id;
  retype(model, GROUP);
}

BPMNContext::BindingContext::BindingContext(const Text& name, Text sourceRef, Text targetRef,
                                            int messageType)
    : sourceRef(std::move(sourceRef)), targetRef(std::move(targetRef)) {
  binding->label = name;
  binding->messageType = messageType;
}

BPMNContext::TaskContext& BPMNContext::SubProcessContext::addTask(const Text& id, const Text& name,
                                                                  int type, const Text& attachedToRef,
                                                                  bool cancelActivity) {
  return tasks.put(id, std::make_unique<TaskContext>(id, name, type, attachedToRef, cancelActivity));
}

BPMNContext::BindingContext& BPMNContext::SubProcessContext::addBinding(const Text& id, const Text& name,
                                                                        const Text& sourceRef,
                                                                        const Text& targetRef) {
  // Connections made through addBinding carry message type 0; only addMessageFlow passes a type of
  // its own.
  return bindings.put(id, std::make_unique<BindingContext>(name, sourceRef, targetRef, 0));
}

BPMNContext::LaneContext& BPMNContext::ProcessContext::addLane(const Text& id, const Text& name) {
  return lanes.put(id, std::make_unique<LaneContext>(name));
}

BPMNContext::TaskContext& BPMNContext::ProcessContext::addTask(const Text& id, const Text& name,
                                                               int type) {
  // An ordinary node gets an attachedToRef that is present but empty, so code asking whether a
  // node is attached must test for the empty text and not just for absence.
  return tasks.put(id, std::make_unique<TaskContext>(id, name, type, std::string(), false));
}

BPMNContext::SubProcessContext& BPMNContext::ProcessContext::addSubProcess(const Text& id) {
  return subs.put(id, std::make_unique<SubProcessContext>(id));
}

BPMNContext::BoundaryEventContext& BPMNContext::ProcessContext::addBoundaryEvent(
    const Text& id, const Text& name, int type, const Text& attachedToRef, bool cancelActivity) {
  return boundaryEvents.put(
      id, std::make_unique<BoundaryEventContext>(id, name, type, attachedToRef, cancelActivity));
}

BPMNContext::BindingContext& BPMNContext::ProcessContext::addBinding(const Text& id, const Text& name,
                                                                     const Text& sourceRef,
                                                                     const Text& targetRef) {
  return bindings.put(id, std::make_unique<BindingContext>(name, sourceRef, targetRef, 0));
}

BPMNContext::BindingContext& BPMNContext::ProcessContext::addBinding(const Text& id) {
  // Name and ends are present but empty until setSourceRef and setTargetRef replace them.
  return addBinding(id, std::string(), std::string(), std::string());
}

BPMNContext::ParticipantContext& BPMNContext::ColaborationContext::addParticipantContext(
    const Text& id, const Text& name, const Text& processRef) {
  return participants.put(id, std::make_unique<ParticipantContext>(name, processRef));
}

BPMNContext::GroupContext& BPMNContext::ColaborationContext::addGroup(const Text& id) {
  return groups.put(id, std::make_unique<GroupContext>(id));
}

BPMNContext::BindingContext& BPMNContext::ColaborationContext::addMessageFlow(
    const Text& id, const Text& name, const Text& sourceRef, const Text& targetRef, int messageType) {
  return messageFlows.put(id, std::make_unique<BindingContext>(name, sourceRef, targetRef, messageType));
}

void BPMNContext::BoundsContext::setBounds(std::int32_t x, std::int32_t y, std::int32_t width,
                                           std::int32_t height) {
  this->x = x;
  this->y = y;
  this->width = width;
  this->height = height;
}

BPMNContext::LabelContext& BPMNContext::ShapeContext::createLabelContext(const Text& labelId) {
  // Assigning the new label destroys the earlier one, so a reference or pointer obtained before
  // this call must not be used afterwards.
  labelContext = std::make_unique<LabelContext>(labelId);
  return *labelContext;
}

BPMNContext::LabelContext& BPMNContext::EdgeContext::createLabelContext(const Text& labelId) {
  labelContext = std::make_unique<LabelContext>(labelId);
  return *labelContext;
}

BPMNContext::ShapeContext& BPMNContext::DiagramPlaneContext::addShape(const Text& shapeId,
                                                                      const Text& elementRef) {
  // The counter belongs to the root and is shared by pointer; raising it makes the next
  // getShapeContext or getEdgeContext rebuild the index. A shape pushed straight into taskShapes
  // would skip this and could stay unfound.
  ++*revision_;
  taskShapes.push_back(std::make_unique<ShapeContext>(shapeId, elementRef));
  // The vector owns its records through pointers, so this reference stays good when later shapes
  // make the vector grow.
  return *taskShapes.back();
}

BPMNContext::EdgeContext& BPMNContext::DiagramPlaneContext::addEdge(const Text& edgeId,
                                                                    const Text& bindingRef) {
  ++*revision_;
  edges.push_back(std::make_unique<EdgeContext>(edgeId, bindingRef));
  return *edges.back();
}

BPMNContext::DiagramPlaneContext& BPMNContext::DiagramContext::addPlane(const Text& planeId,
                                                                        const Text& bpmnElement) {
  ++*revision_;
  // The plane receives the same counter pointer that the diagram was given, so changes at every
  // level below the root are counted in one place.
  planes.push_back(std::make_unique<DiagramPlaneContext>(planeId, bpmnElement, revision_));
  return *planes.back();
}

BPMNContext::ColaborationContext& BPMNContext::addColaborationContext(const Text& id, const Text& name) {
  return colaborations.put(id, std::make_unique<ColaborationContext>(name));
}

BPMNContext::ProcessContext& BPMNContext::addProcessContext(const Text& id) {
  return processes.put(id, std::make_unique<ProcessContext>(id));
}

BPMNContext::GroupContext& BPMNContext::addProcessGroup(const Text& id) {
  return processGroups.put(id, std::make_unique<GroupContext>(id));
}

BPMNContext::DiagramContext& BPMNContext::addDiagramContext(const Text& id) {
  ++revision_;
  // The diagram keeps the address of the root's counter, which is why the root must stay at one
  // address for as long as its diagrams are used.
  return diagrams.put(id, std::make_unique<DiagramContext>(&revision_));
}

namespace {

constexpr std::string_view kDiagramIdSuffix = "_di";

}  // namespace

BPMNContext::DiagramElementContext::DiagramElementContext(Text id, Text bpmnElement)
    : bpmnElement(std::move(bpmnElement)) {
  const std::string_view element = this->bpmnElement ? std::string_view(*this->bpmnElement) : std::string_view();
  // The size test leaves room for the element id and the suffix and nothing else. For element
  // "Task_1" the id "Task_1_di" fits, as 9 is 6 + 3, while "Task_1_x_di" passes both the prefix
  // and suffix tests but has 11 characters and is kept in full.
  if (id && this->bpmnElement && id->size() == element.size() + kDiagramIdSuffix.size() &&
      id->starts_with(element) && id->ends_with(kDiagramIdSuffix)) {
    // From here on the id depends on bpmnElement: changing that public field later would change
    // what getId returns, and would also leave the look-up index keyed by the old value.
    idDerived_ = true;
  } else {
    ownId_ = std::move(id);
  }
}

Text BPMNContext::DiagramElementContext::getId() const {
  if (!idDerived_) return ownId_;
  return Text(*bpmnElement + std::string(kDiagramIdSuffix));
}

void BPMNContext::refreshIndex() const {
  // The index is built only when asked for, so a run of additions costs one rebuild at the next
  // look-up. indexedRevision_ starts at the largest value and revision_ at 0, so the first look-up
  // does not mistake the unbuilt index for a current one.
  if (indexedRevision_ == revision_) return;
  firstShapes_.clear();
  firstEdges_.clear();
  // A first pass counts the records so that both tables can be sized before filling. The totals
  // are upper bounds, since repeated or absent element ids add no entry.
  std::size_t shapes = 0;
  std::size_t edges = 0;
  for (const auto& [diagramId, diagram] : diagrams) {
    for (const auto& plane : diagram->planes) {
      shapes += plane->taskShapes.size();
      edges += plane->edges.size();
    }
  }
  firstShapes_.reserve(shapes);
  firstEdges_.reserve(edges);
  // emplace keeps the first record met for each element id.
  for (const auto& [diagramId, diagram] : diagrams) {
    for (const auto& plane : diagram->planes) {
      for (const auto& shape : plane->taskShapes) {
        // Records without an element id are left out, in keeping with the look-ups, which answer
        // null for an absent id. An empty id is present and does get indexed.
        if (shape->bpmnElement) firstShapes_.emplace(shape->bpmnElement, shape.get());
      }
      for (const auto& edge : plane->edges) {
        if (edge->bpmnElement) firstEdges_.emplace(edge->bpmnElement, edge.get());
      }
    }
  }
  // The revision is noted last, so if filling the tables throws, the index still counts as stale
  // and the next look-up starts again.
  indexedRevision_ = revision_;
}

BPMNContext::ShapeContext* BPMNContext::getShapeContext(const Text& id) const {
  if (!id) return nullptr;
  // Although the method is const, this may clear and refill the mutable tables, so look-ups from
  // several threads need a lock around them.
  refreshIndex();
  auto found = firstShapes_.find(id);
  return found == firstShapes_.end() ? nullptr : found->second;
}

BPMNContext::EdgeContext* BPMNContext::getEdgeContext(const Text& id) const {
  if (!id) return nullptr;
  refreshIndex();
  auto found = firstEdges_.find(id);
  // The result is a plain pointer to a record owned by its plane; it must not be deleted and is
  // valid only while that plane keeps the edge.
  return found == firstEdges_.end() ? nullptr : found->second;
}
