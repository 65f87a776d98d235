// BPMNGenerator.cpp - pools, lanes, groups, nodes, boundary events, flows and pool ends.
#include "importer/BPMNGenerator.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "data/JSONAttribute.h"
#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONElementOptions.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "importer/BPMNDiagramPositions.h"
#include "importer/BPMNHandles.h"
#include "importer/BPMNSubprocessLayout.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"
#include "util/Utf8.h"

namespace {

constexpr std::size_t kMaxNameUnits = 80;
constexpr std::size_t kMaxInfoUnits = 4000;
// Pool ends search for the nearest side middle from this bound.
constexpr double kPoolEndBound = 9999.0;

// Cuts to a number of UTF-16 units, never inside a surrogate pair.
void cut(Text& text, std::size_t units) {
  if (text && Utf8::utf16Length(*text) > units) text = std::string(Utf8::utf16Prefix(*text, units));
}

JSONElementOptions& optionsOf(JSONElement& element) {
  if (!element.options) element.options = std::make_unique<JSONElementOptions>();
  return *element.options;
}

std::string quoted(std::string_view before, const Text& what, std::string_view after) {
  std::string message(before);
  message += what ? *what : std::string("null");
  message += after;
  return message;
}

bool isEmptyRef(const Text& ref) { return !ref || ref->empty(); }

}  // namespace

BPMNGenerator::BPMNGenerator(BPMNContext& context) : context_(context) {}

BPMNGenerator::~BPMNGenerator() = default;

std::unique_ptr<JSONProcess> BPMNGenerator::generateJSONProcess() {
  jsonProcess_ = std::make_unique<JSONProcess>();
  processStack_.assign(1, jsonProcess_.get());
  reserveRootTables();
  generatePools();
  generateProcessElements();
  generateMessageFlows();
  setDiagramElements();
  setSubprocessesElementPositions();
  fixPoolBindings();
  dropRemovedPools();
  return std::move(jsonProcess_);
}

// ---- look-ups and additions

void BPMNGenerator::reserveRootTables() {
  // The root's id tables hash their keys anew each time they grow; sized once
  // for every pool, group, lane, node and flow of the document, they are
  // built without rehashing. Sub-process contents go to models of their own.
  std::size_t elements = context_.getProcessGroups().size();
  std::size_t bindings = 0;
  for (const auto& [collaborationId, collaboration] : context_.getColaboration()) {
    elements += collaboration->getParticipants().size() + collaboration->getGroups().size();
    bindings += collaboration->getMessageFlows().size();
  }
  for (const auto& [processId, process] : context_.getProcesses()) {
    elements += process->getLanes().size() + process->getTasks().size() + process->getBoundaryEvents().size();
    bindings += process->getBindings().size();
  }
  jsonProcess_->elementsIdMap.reserve(elements);
  jsonProcess_->bindingsIdMap.reserve(bindings);
}

JSONElement* BPMNGenerator::getTaskDefinition(const Text& id) const {
  if (JSONElement* found = lookup_.findElement(*jsonProcess_, id)) return found;
  // A child model still being filled is not yet reachable from the root.
  if (processStack_.size() > 1) return lookup_.findElement(currentModel(), id);
  return nullptr;
}

JSONBinding* BPMNGenerator::getBindingById(const Text& id) const {
  return lookup_.findBinding(*jsonProcess_, id);
}

void BPMNGenerator::addTaskDefinition(std::unique_ptr<JSONElement> element) {
  JSONProcess& model = currentModel();
  JSONElement& added = model.addTask(std::move(element));
  if (&model != jsonProcess_.get()) lookup_.noteElement(model, added.id);
}

void BPMNGenerator::addTaskBinding(std::unique_ptr<JSONBinding> binding) {
  JSONProcess& model = currentModel();
  JSONBinding& added = model.addBinding(std::move(binding));
  if (&model != jsonProcess_.get()) lookup_.noteBinding(model, added.id);
}

void BPMNGenerator::deleteTaskDefinition(JSONElement& element) {
  // Nothing before the last phase walks the root's list, so the removals are
  // gathered and the list is compacted once: a document folding thousands of
  // pools must not pay one list scan per pool.
  pendingRemovals_.insert(&element);
}

void BPMNGenerator::addError(std::string message) { jsonProcess_->addError(std::move(message)); }

BPMNGenerator::SubProcessContext* BPMNGenerator::getSubProcessOf(const TaskContext& node) const {
  auto found = subOfNode_.find(&node);
  return found == subOfNode_.end() ? nullptr : found->second;
}

void BPMNGenerator::setMarked(JSONElement& element) { optionsOf(element).marked = true; }

void BPMNGenerator::setMultiInstance(JSONElement& element) { optionsOf(element).multiInstance = true; }

int BPMNGenerator::getHandle(const JSONElement& element, const JSONPoint& point) {
  return BPMNHandles::getHandle(element, point);
}

std::vector<JSONPoint> BPMNGenerator::getPoints(const JSONElement& element) {
  return BPMNHandles::getSideMiddles(element);
}

// ---- pools, groups and lanes

void BPMNGenerator::generatePools() {
  for (auto& [collaborationId, collaboration] : context_.getColaboration()) {
    for (auto& [participantId, participant] : collaboration->getParticipants()) {
      JSONElement& element = participant->getElement();
      element.id = participantId;
      generateAttributes(*participant);
      const Text& processRef = participant->getProcessRef();
      ProcessContext* process = processRef ? context_.getProcesses().get(processRef) : nullptr;
      const BPMNContext::ShapeContext* shape = context_.getShapeContext(participantId);
      // A participant drawn without a box is not a pool of the diagram.
      if (!shape || shape->width < 1 || shape->height < 1) continue;
      if (process) {
        participantByProcess_[processRef] = participantId;
      } else {
        element.collapsed = true;
        optionsOf(element).collapsed = true;
      }
      element.process = jsonProcess_.get();
      if (participant->element.isOwned()) addTaskDefinition(participant->element.release());
    }
    generateGroups(collaboration->getGroups());
  }
  generateGroups(context_.getProcessGroups());
}

void BPMNGenerator::generateGroups(BPMNContext::Table<BPMNContext::GroupContext>& groups) {
  for (auto& [groupId, group] : groups) {
    JSONElement& element = group->getElement();
    element.process = jsonProcess_.get();
    // Tools title a group through its category value; a title of the
    // group's own (its documentation) comes first.
    const Text& valueRef = group->categoryValueRef;
    if (valueRef && (!element.name || element.name->empty())) {
      auto value = context_.categoryValues.find(*valueRef);
      if (value != context_.categoryValues.end()) element.name = value->second;
    }
    generateAttributes(*group);
    if (group->element.isOwned()) addTaskDefinition(group->element.release());
  }
}

void BPMNGenerator::generateProcessElements() {
  for (auto& [processId, process] : context_.getProcesses()) {
    if (process->getTasks().empty() && process->getLanes().empty()) continue;
    generateLanes(*process);
    generateTasks(*process);
    generateBindings(process->getBindings(), true);
  }
  for (BindingContext* flow : laterFlows_) generateBinding(*flow, true);
  laterFlows_.clear();
  // Flows of later phases are never told apart by their ends.
  bindingKeys_.clear();
}

void BPMNGenerator::generateLanes(ProcessContext& process) {
  JSONElement* pool = getPool(process);
  if (!pool) return;
  for (auto& [laneId, lane] : process.getLanes()) {
    JSONElement& element = lane->getElement();
    element.id = laneId;
    element.poolId = pool->id;
    element.process = jsonProcess_.get();
    generateAttributes(*lane);
    if (lane->element.isOwned()) addTaskDefinition(lane->element.release());
  }
}

JSONElement* BPMNGenerator::getPool(const ProcessContext& process) {
  auto recorded = participantByProcess_.find(process.getId());
  if (recorded == participantByProcess_.end()) return nullptr;
  for (auto& [collaborationId, collaboration] : context_.getColaboration()) {
    if (auto* participant = collaboration->getParticipants().get(recorded->second)) {
      return &participant->getElement();
    }
  }
  return nullptr;
}

// ---- nodes and boundary events

void BPMNGenerator::generateTasks(ProcessContext& process) {
  for (auto& [nodeId, node] : process.getTasks()) generateTask(nodeId, process, *node, process.getBindings());
  for (auto& [eventId, event] : process.getBoundaryEvents()) {
    const Text& hostRef = event->getAttachedRef();
    const TaskContext* host = hostRef ? process.getTasks().get(hostRef) : nullptr;
    if (!host) {
      addError(quoted("Boundary Event '", eventId, "' is not attached to any element."));
      continue;
    }
    generateBoundaryEvent(eventId, *event, *host);
  }
}

void BPMNGenerator::generateTasks(ProcessContext& process, SubProcessContext& subProcess) {
  // Ordinary nodes first, so that every host has its id before the boundary
  // events attached to it.
  std::vector<std::pair<const Text*, TaskContext*>> nodes;
  nodes.reserve(subProcess.getTasks().size());
  for (auto& [nodeId, node] : subProcess.getTasks()) nodes.emplace_back(&nodeId, node.get());
  std::stable_partition(nodes.begin(), nodes.end(),
                        [](const auto& entry) { return isEmptyRef(entry.second->getAttachedRef()); });
  for (auto& [nodeId, node] : nodes) {
    if (!isEmptyRef(node->getAttachedRef())) {
      const TaskContext* host = subProcess.getTasks().get(node->getAttachedRef());
      if (!host) {
        addError(quoted("Boundary Event '", *nodeId, "' is not attached to any element."));
        continue;
      }
      const JSONElement& nodeElement = node->getElement();
      BoundaryEventContext event(node->getId(), nodeElement.name, required(nodeElement.type, "type"),
                                 node->getAttachedRef(), node->isInterrupt());
      // What was read for the node stays with the event built from it.
      event.copyAttributesOf(*node);
      event.getElement().info = nodeElement.info;
      generateBoundaryEvent(*nodeId, event, *host);
      continue;
    }
    const int code = required(node->getElement().type, "type");
    if (code == POOL || code == LANE) continue;
    generateTask(*nodeId, process, *node, subProcess.getBindings());
  }
}

void BPMNGenerator::generateTask(const Text& id, ProcessContext& process, TaskContext& task,
                                 const FlowTable& scopeFlows) {
  if (!task.element.isOwned()) return;  // already placed in a model
  JSONProcess& model = currentModel();
  JSONElement& element = task.getElement();
  element.process = &model;
  element.id = id;
  element.backgroundColor.reset();
  element.textColor.reset();
  element.borderColor.reset();
  cut(element.name, kMaxNameUnits);
  cut(element.info, kMaxInfoUnits);
  if (!BPMNUtils::isStartType(required(element.type, "type"))) {
    element.sequence = sequenceCounter_;
    sequenceCounter_ = add32(sequenceCounter_, 1);
  }
  generateAttributes(task);

  SubProcessContext* subProcess = process.getSubs().get(id);
  if (subProcess && usedSubs_.insert(subProcess).second) {
    // Only chains of repeated ids can nest deeper than the reader allows.
    if (processStack_.size() > static_cast<std::size_t>(kMaxModelDepth)) {
      throw LintavoError("ModelTooDeep", "sub-processes are nested more than " +
                                             std::to_string(kMaxModelDepth) + " levels deep");
    }
    subOfNode_[&task] = subProcess;
    element.childProcess = std::make_unique<JSONProcess>();
    JSONProcess& child = *element.childProcess;
    lookup_.openChild(child, model);
    processStack_.push_back(&child);
    if (!subProcess->getTasks().empty()) generateTasks(process, *subProcess);
    if (!subProcess->getBindings().empty()) generateBindings(subProcess->getBindings(), true);
    processStack_.pop_back();
  }
  // A sub-process joins its parent with its contents complete.
  addTaskDefinition(task.element.release());
  if (element.childProcess) lookup_.attachChild(*element.childProcess);
  if (task.isMultipleInstance()) setMultiInstance(element);
  if (task.isMarked()) setMarked(element);
  validateTaskBindings(scopeFlows, task);
}

void BPMNGenerator::generateBoundaryEvent(const Text& id, BoundaryEventContext& event, const TaskContext& host) {
  if (!event.element.isOwned()) return;
  JSONElement& element = event.getElement();
  element.process = &currentModel();
  element.id = id;
  element.backgroundColor.reset();
  element.textColor.reset();
  element.borderColor.reset();
  element.sequence = sequenceCounter_;
  element.attachedToId = host.element->id;
  optionsOf(element).noInterrupt = !event.isInterrupt();
  sequenceCounter_ = add32(sequenceCounter_, 1);
  generateAttributes(event);
  addTaskDefinition(event.element.release());
}

void BPMNGenerator::generateAttributes(ElementContext& record) {
  JSONElement& element = record.getElement();
  if (!element.attributes) element.attributes.emplace();
  const auto& names = record.getAttrNames();
  const auto& values = record.getAttrValues();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name may still wait for its value: it gets none.
    Text value = i < values.size() ? values[i] : Text();
    element.attributes->push_back(std::make_unique<JSONAttribute>(names[i], std::move(value)));
  }
}

// ---- connections and validation

void BPMNGenerator::generateBindings(FlowTable& flows, bool keyed) {
  for (auto& [flowId, flow] : flows) {
    JSONBinding& binding = flow->getBinding();
    binding.id = flowId;
    const Text& sourceRef = flow->getSourceRef();
    const Text& targetRef = flow->getTargetRef();
    if (!sourceRef) addError(quoted("Invalid source reference '", sourceRef, "'"));
    if (!targetRef) addError(quoted("Invalid target reference '", targetRef, "'"));
    if (!sourceRef || !targetRef) continue;
    // A flow of one process may end in a process generated later, as an
    // association from a note beside a pool to a task inside it does.
    if (!generateBinding(*flow, keyed) && keyed && processStack_.size() == 1) laterFlows_.push_back(flow.get());
  }
}

bool BPMNGenerator::generateBinding(BindingContext& flow, bool keyed) {
  const JSONElement* source = getTaskDefinition(flow.getSourceRef());
  const JSONElement* target = getTaskDefinition(flow.getTargetRef());
  if (!source || !target) return false;
  if (!flow.binding.isOwned()) return true;
  // Of several flows between the same two ids only the first is kept.
  if (keyed && !bindingKeys_.insert({flow.getSourceRef(), flow.getTargetRef()}).second) return true;
  JSONBinding& binding = flow.getBinding();
  binding.fromElementId = source->id;
  binding.toElementId = target->id;
  addTaskBinding(flow.binding.release());
  return true;
}

void BPMNGenerator::generateMessageFlows() {
  for (auto& [collaborationId, collaboration] : context_.getColaboration()) {
    generateBindings(collaboration->getMessageFlows(), false);
  }
}

void BPMNGenerator::validateTaskBindings(const FlowTable& scopeFlows, const TaskContext& task) {
  for (const Text& flowId : task.getIncomingsRef()) {
    if (!scopeFlows.contains(flowId)) {
      addError("Incoming '" + *flowId + quoted("' not found for task '", task.getId(), "'."));
    }
  }
  for (const Text& flowId : task.getOutgoingsRef()) {
    if (!scopeFlows.contains(flowId)) {
      addError("Outgoing '" + *flowId + quoted("' not found for task '", task.getId(), "'."));
    }
  }
}

// ---- later phases

void BPMNGenerator::setDiagramElements() { BPMNDiagramPositions(*this).setDiagramElements(); }

void BPMNGenerator::setSubprocessesElementPositions() {
  BPMNSubprocessLayout(*this).setSubprocessesElementPositions();
}

namespace {

bool isAtOrigin(const Int& x, const Int& y) { return x == 0 && y == 0; }

// A pool end that no diagram edge placed: the export would draw it at the
// origin.
bool isOpenEnd(const JSONElement& element, const Int& x, const Int& y) {
  return element.type == BPMNConstants::POOL && isAtOrigin(x, y);
}

std::unique_ptr<JSONPoint> knownEnd(const JSONElement& element, const Int& handle, const Int& x, const Int& y) {
  return BPMNUtils::getPoint(element, required(handle, "handle"), required(x, "x"), required(y, "y"));
}

// The side middle nearest to the point; null when none lies nearer than
// the bound.
const JSONPoint* nearestMiddle(const std::vector<JSONPoint>& middles, const JSONPoint& point) {
  std::vector<BPMNHandles::Candidate> candidates;
  for (std::size_t i = 0; i < middles.size(); ++i) {
    candidates.push_back({*middles[i].x, *middles[i].y, static_cast<int>(i)});
  }
  const int best = BPMNHandles::nearest(candidates, point.x.value_or(0), point.y.value_or(0), kPoolEndBound);
  return best < 0 ? nullptr : &middles[static_cast<std::size_t>(best)];
}

}  // namespace

void BPMNGenerator::fixPoolBindings() {
  for (const auto& entry : required(jsonProcess_->bindings, "bindings")) {
    JSONBinding& binding = *entry;
    // Only an end still at the origin can be open; most bindings have none,
    // and they skip the two look-ups by id.
    if (!isAtOrigin(binding.fromX, binding.fromY) && !isAtOrigin(binding.toX, binding.toY)) continue;
    const JSONElement* source = getTaskDefinition(binding.fromElementId);
    const JSONElement* target = getTaskDefinition(binding.toElementId);
    if (!source || !target) continue;
    const bool sourceOpen = isOpenEnd(*source, binding.fromX, binding.fromY);
    const bool targetOpen = isOpenEnd(*target, binding.toX, binding.toY);
    if (!sourceOpen && !targetOpen) continue;
    auto sourcePoint = sourceOpen ? nullptr : knownEnd(*source, binding.fromHandle, binding.fromX, binding.fromY);
    auto targetPoint = targetOpen ? nullptr : knownEnd(*target, binding.toHandle, binding.toX, binding.toY);
    if (!sourcePoint && !targetPoint) {
      setBindingPositions(binding, *source, *target);
    } else if (!sourcePoint) {
      setSourceBindingPosition(binding, *targetPoint, *source);
    } else if (!targetPoint) {
      setTargetBindingPosition(binding, *sourcePoint, *target);
    }
  }
}

void BPMNGenerator::setBindingPositions(JSONBinding& binding, const JSONElement& source,
                                        const JSONElement& target) {
  const std::vector<JSONPoint> sourceMiddles = getPoints(source);
  const std::vector<JSONPoint> targetMiddles = getPoints(target);
  double best = kPoolEndBound;
  const JSONPoint* bestSource = nullptr;
  const JSONPoint* bestTarget = nullptr;
  for (const JSONPoint& from : sourceMiddles) {
    for (const JSONPoint& to : targetMiddles) {
      const double d = BPMNHandles::distance(*from.x, *from.y, *to.x, *to.y);
      if (best > d) {
        best = d;
        bestSource = &from;
        bestTarget = &to;
      }
    }
  }
  if (!bestSource) return;
  binding.fromX = bestSource->x;
  binding.fromY = bestSource->y;
  binding.toX = bestTarget->x;
  binding.toY = bestTarget->y;
}

namespace {

// Moves one end to the side middle of its element nearest to the other end.
void placeEnd(Int& x, Int& y, const JSONElement& element, const JSONPoint& otherEnd) {
  const std::vector<JSONPoint> middles = BPMNGenerator::getPoints(element);
  if (const JSONPoint* best = nearestMiddle(middles, otherEnd)) {
    x = best->x;
    y = best->y;
  }
}

}  // namespace

void BPMNGenerator::setSourceBindingPosition(JSONBinding& binding, const JSONPoint& point,
                                             const JSONElement& source) {
  placeEnd(binding.fromX, binding.fromY, source, point);
}

void BPMNGenerator::setTargetBindingPosition(JSONBinding& binding, const JSONPoint& point,
                                             const JSONElement& target) {
  placeEnd(binding.toX, binding.toY, target, point);
}

void BPMNGenerator::dropRemovedPools() {
  if (pendingRemovals_.empty()) return;
  auto& elements = required(jsonProcess_->elements, "elements");
  auto kept = std::stable_partition(elements.begin(), elements.end(),
                                    [&](const auto& element) { return !pendingRemovals_.count(element.get()); });
  for (auto it = kept; it != elements.end(); ++it) removedElements_.push_back(std::move(*it));
  elements.erase(kept, elements.end());
  pendingRemovals_.clear();
  if (removedElements_.empty()) return;
  std::unordered_set<Text> deadIds;
  for (const auto& pool : removedElements_) deadIds.insert(pool->id);
  // A lane cannot be drawn without its pool: it goes with it.
  auto lanesKept = std::stable_partition(elements.begin(), elements.end(), [&](const auto& element) {
    return !(element->type == LANE && deadIds.count(element->poolId));
  });
  for (auto it = lanesKept; it != elements.end(); ++it) {
    deadIds.insert((*it)->id);
    removedElements_.push_back(std::move(*it));
  }
  elements.erase(lanesKept, elements.end());
  // An id that a remaining element still carries keeps naming that element.
  for (const auto& element : elements) deadIds.erase(element->id);

  // The root's map must not point at a removed element once the generator
  // is gone; where another element shares its id, that element takes the
  // entry.
  auto& idMap = jsonProcess_->elementsIdMap;
  std::unordered_set<Text> unmapped;
  for (const auto& removed : removedElements_) {
    auto entry = idMap.find(removed->id);
    if (entry != idMap.end() && entry->second == removed.get()) {
      idMap.erase(entry);
      unmapped.insert(removed->id);
    }
  }
  for (const auto& element : elements) {
    if (unmapped.count(element->id)) idMap[element->id] = element.get();  // the last one wins
  }
  if (deadIds.empty()) return;

  for (const auto& element : elements) {
    if (deadIds.count(element->attachedToId)) element->attachedToId = std::string();
  }
  // Connections to a removed pool go with it, in every model.
  std::vector<JSONProcess*> pending{jsonProcess_.get()};
  while (!pending.empty()) {
    JSONProcess& model = *pending.back();
    pending.pop_back();
    if (model.bindings) {
      auto& bindings = *model.bindings;
      auto kept = std::stable_partition(bindings.begin(), bindings.end(), [&](const auto& binding) {
        return !deadIds.count(binding->fromElementId) && !deadIds.count(binding->toElementId);
      });
      for (auto it = kept; it != bindings.end(); ++it) {
        auto entry = model.bindingsIdMap.find((*it)->id);
        if (entry != model.bindingsIdMap.end() && entry->second == it->get()) model.bindingsIdMap.erase(entry);
      }
      bindings.erase(kept, bindings.end());
    }
    if (!model.elements) continue;
    for (const auto& element : *model.elements) {
      if (element->childProcess) pending.push_back(element->childProcess.get());
    }
  }
}
