// JSONProcess.cpp - adding to a model, look-ups, filters and link rebuilding.
#include "data/JSONProcess.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "data/JsonMapper.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"

namespace {

template <class Record>
const std::vector<std::unique_ptr<Record>>& entriesOf(const RecordList<Record>& list,
                                                      std::string_view what) {
  return required(list, what);
}

template <class Record>
Record& entryOf(const std::unique_ptr<Record>& entry, std::string_view what) {
  return required(entry, what);
}

// Filters that compare an id read the compared field of every scanned record,
// so a record without it fails the query even when the asked id is absent.
bool idMatches(const Text& field, const Text& id, std::string_view what) {
  const std::string& value = required(field, what);
  return id && *id == value;
}

template <class Record>
constexpr bool kIsElement = std::is_same_v<Record, JSONElement>;

// What every filter does: the records of a list that keep accepts, in list
// order. A missing list or entry fails the query.
template <class Record, class Keep>
std::vector<Record*> keepIf(const RecordList<Record>& list, Keep&& keep) {
  std::vector<Record*> result;
  for (const auto& entry : entriesOf(list, kIsElement<Record> ? "elements" : "bindings")) {
    Record& record = entryOf(entry, kIsElement<Record> ? "element" : "binding");
    if (keep(record)) result.push_back(&record);
  }
  return result;
}

// Lanes stack by ascending sequence, equal ones in list order. A single lane
// needs no order, so only a pool with several lanes needs every sequence.
void orderBySequence(std::vector<JSONElement*>& lanes) {
  if (lanes.size() < 2) return;
  for (const JSONElement* lane : lanes) required(lane->sequence, "sequence");
  std::stable_sort(lanes.begin(), lanes.end(), [](const JSONElement* a, const JSONElement* b) {
    return *a->sequence < *b->sequence;
  });
}

bool isPoolOrLane(int type) {
  return type == BPMNElementTypes::POOL || type == BPMNElementTypes::LANE;
}

// Looks the id up in one model's own map, without its nested models.
template <class Record>
Record* ownEntry(const IdTable<Text, Record*>& map, const Text& id) {
  auto found = map.find(id);
  return found == map.end() ? nullptr : found->second;
}

// Visits a model and then its nested models depth first, each model before
// its children, children in element list order, until visit returns true.
// A model's element list is read only once its own visit has missed, as a
// recursive search would. Nesting depth follows the input, so the walk keeps
// its own stack of models and their next element.
template <class Visit>
bool visitModelsDepthFirst(const JSONProcess& root, Visit&& visit) {
  if (visit(root)) return true;
  std::vector<std::pair<const JSONProcess*, std::size_t>> frames{{&root, 0}};
  while (!frames.empty()) {
    const JSONProcess* model = frames.back().first;
    const std::size_t next = frames.back().second++;
    const auto& entries = entriesOf(model->elements, "elements");
    if (next == entries.size()) {
      frames.pop_back();
      continue;
    }
    const JSONProcess* child = entryOf(entries[next], "element").childProcess.get();
    if (!child) continue;
    if (visit(*child)) return true;
    frames.emplace_back(child, 0);
  }
  return false;
}

template <class Record>
Record* findInModels(const JSONProcess& root, const Text& id,
                     IdTable<Text, Record*> JSONProcess::*map) {
  Record* result = nullptr;
  visitModelsDepthFirst(root, [&](const JSONProcess& model) {
    result = ownEntry(model.*map, id);
    return result != nullptr;
  });
  return result;
}

// Finds the pools whose box holds a point without trying every pool. Pools
// are indexed along both axes; a query walks the axis on which fewer boxes
// span the point (stacked pools share an x range but not a y range, pools
// side by side the reverse) and checks the other axis per candidate. The
// boxes are exactly those of isInside, right and bottom edges wrapped.
class PoolIndex {
public:
  // Absent when a pool lacks part of its box: the plain scan then decides,
  // its failures included.
  static std::optional<PoolIndex> build(const std::vector<JSONElement*>& pools) {
    PoolIndex index;
    for (const JSONElement* pool : pools) {
      if (!pool->x || !pool->y || !pool->width || !pool->height) return std::nullopt;
      const Box box{*pool->x, add32(*pool->x, *pool->width), *pool->y,
                    add32(*pool->y, *pool->height)};
      // A box whose wrapped edge lies before its start holds nothing.
      if (box.x1 >= box.x0 && box.y1 >= box.y0) index.boxes_.push_back(box);
    }
    index.xAxis_ = Axis(index.boxes_, &Box::x0, &Box::x1);
    index.yAxis_ = Axis(index.boxes_, &Box::y0, &Box::y1);
    return index;
  }

  bool holdsPoint(std::int32_t x, std::int32_t y) const {
    return anyHolding(x, y, [](const auto&) { return true; });
  }

  // Whether one pool's box holds both points.
  bool holdsBoth(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) const {
    return anyHolding(x1, y1, [&](const Box& box) { return box.holds(x2, y2); });
  }

private:
  struct Box {
    std::int32_t x0, x1, y0, y1;
    bool holds(std::int32_t x, std::int32_t y) const {
      return x0 <= x && x <= x1 && y0 <= y && y <= y1;
    }
  };

  // The boxes ordered by their start on one axis, with a tree of the
  // greatest end below each node, so that the boxes spanning a value are
  // found without looking at the others.
  class Axis {
  public:
    Axis() = default;
    Axis(const std::vector<Box>& boxes, std::int32_t Box::*low, std::int32_t Box::*high) {
      order_.resize(boxes.size());
      for (std::size_t i = 0; i < boxes.size(); ++i) order_[i] = i;
      std::stable_sort(order_.begin(), order_.end(),
                       [&](std::size_t a, std::size_t b) { return boxes[a].*low < boxes[b].*low; });
      for (std::size_t i : order_) lows_.push_back(boxes[i].*low);
      for (const Box& box : boxes) highs_.push_back(box.*high);
      std::sort(highs_.begin(), highs_.end());
      leaves_ = 1;
      while (leaves_ < order_.size()) leaves_ *= 2;
      maxHigh_.assign(2 * leaves_, kNoEnd);
      for (std::size_t i = 0; i < order_.size(); ++i) maxHigh_[leaves_ + i] = boxes[order_[i]].*high;
      for (std::size_t node = leaves_ - 1; node >= 1; --node)
        maxHigh_[node] = std::max(maxHigh_[2 * node], maxHigh_[2 * node + 1]);
    }

    // How many boxes span the value: started at or before it, not ended before it.
    std::size_t spanning(std::int32_t value) const {
      return startedBy(value) -
             static_cast<std::size_t>(std::lower_bound(highs_.begin(), highs_.end(), value) - highs_.begin());
    }

    // Calls visit(box number) for each box spanning the value until it returns true.
    template <class Visit>
    bool findSpanning(std::int32_t value, Visit&& visit) const {
      const std::size_t started = startedBy(value);
      if (started == 0) return false;
      std::vector<std::size_t> nodes{1};
      while (!nodes.empty()) {
        const std::size_t node = nodes.back();
        nodes.pop_back();
        if (maxHigh_[node] < value || firstLeaf(node) >= started) continue;
        if (node >= leaves_) {
          if (visit(order_[node - leaves_])) return true;
          continue;
        }
        nodes.push_back(2 * node + 1);
        nodes.push_back(2 * node);
      }
      return false;
    }

  private:
    static constexpr std::int64_t kNoEnd = std::numeric_limits<std::int64_t>::min();

    std::size_t startedBy(std::int32_t value) const {
      return static_cast<std::size_t>(std::upper_bound(lows_.begin(), lows_.end(), value) - lows_.begin());
    }
    // The position, in start order, of the first box under a node.
    std::size_t firstLeaf(std::size_t node) const {
      while (node < leaves_) node *= 2;
      return node - leaves_;
    }

    std::vector<std::size_t> order_;
    std::vector<std::int32_t> lows_;
    std::vector<std::int32_t> highs_;
    std::vector<std::int64_t> maxHigh_;
    std::size_t leaves_ = 1;
  };

  template <class Visit>
  bool anyHolding(std::int32_t x, std::int32_t y, Visit&& visit) const {
    const bool byX = xAxis_.spanning(x) <= yAxis_.spanning(y);
    const Axis& axis = byX ? xAxis_ : yAxis_;
    return axis.findSpanning(byX ? x : y, [&](std::size_t number) {
      const Box& box = boxes_[number];
      return box.holds(x, y) && visit(box);
    });
  }

  std::vector<Box> boxes_;
  Axis xAxis_;
  Axis yAxis_;
};

bool hasPosition(const JSONElement& element) { return element.x && element.y; }

}  // namespace

JSONProcess::~JSONProcess() {
  // Sub-process models nest as deep as the input does; destroying them by
  // plain unique_ptr recursion would follow that depth on the call stack.
  // Detach every nested model first so each one dies with no children left.
  std::vector<std::unique_ptr<JSONProcess>> pending;
  auto detachChildren = [&pending](JSONProcess& model) {
    if (!model.elements) return;
    for (auto& element : *model.elements)
      if (element && element->childProcess) pending.push_back(std::move(element->childProcess));
  };
  detachChildren(*this);
  while (!pending.empty()) {
    std::unique_ptr<JSONProcess> model = std::move(pending.back());
    pending.pop_back();
    detachChildren(*model);
  }
}

std::unique_ptr<JSONProcess> JSONProcess::from(std::string_view text) {
  std::unique_ptr<JSONProcess> process = BPMNUtils::getJsonMapper("en").read(text);
  process->updateRelatives();
  return process;
}

JSONElement& JSONProcess::addTask(std::unique_ptr<JSONElement> element) {
  JSONElement& added = *element;
  required(elements, "elements").push_back(std::move(element));
  elementsIdMap[added.id] = &added;
  return added;
}

JSONBinding& JSONProcess::addBinding(std::unique_ptr<JSONBinding> binding) {
  JSONBinding& added = *binding;
  required(bindings, "bindings").push_back(std::move(binding));
  bindingsIdMap[added.id] = &added;
  return added;
}

void JSONProcess::addError(std::string message) {
  required(importErrors, "importErrors").push_back(std::move(message));
}

void JSONProcess::addWarning(std::string message) {
  required(importWarnings, "importWarnings").push_back(std::move(message));
}

JSONElement* JSONProcess::getTaskById(const Text& id) const {
  return findInModels(*this, id, &JSONProcess::elementsIdMap);
}

JSONBinding* JSONProcess::getBindingById(const Text& id) const {
  return findInModels(*this, id, &JSONProcess::bindingsIdMap);
}

std::vector<JSONElement*> JSONProcess::getTasksByType(int type) const {
  return keepIf(elements, [type](const JSONElement& e) { return required(e.type, "type") == type; });
}

std::vector<JSONElement*> JSONProcess::getElementsByTypes(std::initializer_list<int> types) const {
  return keepIf(elements, [types](const JSONElement& e) {
    return types.size() != 0 &&
           std::find(types.begin(), types.end(), required(e.type, "type")) != types.end();
  });
}

std::vector<JSONElement*> JSONProcess::getLanesByPoolId(const Text& id) const {
  std::vector<JSONElement*> lanes =
      keepIf(elements, [&id](const JSONElement& e) { return idMatches(e.poolId, id, "poolId"); });
  orderBySequence(lanes);
  return lanes;
}

std::vector<JSONElement*> JSONProcess::getTasksByAttachedToId(const Text& id) const {
  return keepIf(elements, [&id](const JSONElement& e) {
    return idMatches(e.attachedToId, id, "attachedToId");
  });
}

std::vector<JSONElement*> JSONProcess::getTasksInsideById(const Text& id) const {
  const JSONElement* container = ownEntry(elementsIdMap, id);
  return keepIf(elements, [&](const JSONElement& e) { return isInside(&e, container); });
}

std::vector<JSONElement*> JSONProcess::getTasksOutsidePools() const {
  const std::vector<JSONElement*> pools = getTasksByType(BPMNElementTypes::POOL);
  // getTasksByType has read every entry and its type.
  const auto& entries = entriesOf(elements, "elements");
  // The index answers as the scan does whenever nothing the scan reads is
  // missing; otherwise the scan runs and fails where it would.
  std::optional<PoolIndex> index;
  if (std::all_of(entries.begin(), entries.end(), [](const auto& entry) {
        return isPoolOrLane(*entry->type) || hasPosition(*entry);
      }))
    index = PoolIndex::build(pools);
  std::vector<JSONElement*> result;
  for (const auto& entry : entries) {
    JSONElement& element = *entry;
    if (isPoolOrLane(*element.type)) continue;
    const bool inside =
        index ? index->holdsPoint(*element.x, *element.y) : isInsideContainers(&element, pools);
    if (!inside) result.push_back(&element);
  }
  return result;
}

std::vector<JSONBinding*> JSONProcess::getBindingsBySourceId(const Text& id) const {
  return keepIf(bindings, [&id](const JSONBinding& b) {
    return idMatches(b.fromElementId, id, "fromElementId");
  });
}

std::vector<JSONBinding*> JSONProcess::getBindingsByTargetId(const Text& id) const {
  return keepIf(bindings, [&id](const JSONBinding& b) {
    return idMatches(b.toElementId, id, "toElementId");
  });
}

namespace {

// An association joins an element to an artifact; the far end must exist.
bool isArtifactEnd(const JSONProcess& process, const Text& endId) {
  const JSONElement* end = process.getTaskById(endId);
  if (!end) throw missingValue("the element at the other end of a connection");
  return BPMNUtils::isArtifactType(required(end->type, "type"));
}

}  // namespace

std::vector<JSONBinding*> JSONProcess::getAssociationBindingsBySourceId(const Text& id) const {
  std::vector<JSONBinding*> result;
  for (JSONBinding* binding : getBindingsBySourceId(id))
    if (isArtifactEnd(*this, binding->toElementId)) result.push_back(binding);
  return result;
}

std::vector<JSONBinding*> JSONProcess::getAssociationBindingsByTargetId(const Text& id) const {
  std::vector<JSONBinding*> result;
  for (JSONBinding* binding : getBindingsByTargetId(id))
    if (isArtifactEnd(*this, binding->fromElementId)) result.push_back(binding);
  return result;
}

std::vector<JSONBinding*> JSONProcess::getBindingsInsideById(const Text& id) const {
  const JSONElement* container = ownEntry(elementsIdMap, id);
  return keepIf(bindings, [&](const JSONBinding& b) {
    return isInside(getTaskById(b.fromElementId), container) &&
           isInside(getTaskById(b.toElementId), container);
  });
}

std::vector<JSONBinding*> JSONProcess::getBindingsOutsidePools() const {
  const std::vector<JSONElement*> pools = getTasksByType(BPMNElementTypes::POOL);
  const auto& entries = entriesOf(bindings, "bindings");
  // Both ends of every binding looked up once; the index is used only when
  // every end is an element of this model itself with all that the scan
  // would read of it. Anything else goes the way of the scan.
  std::optional<PoolIndex> index;
  std::vector<std::pair<const JSONElement*, const JSONElement*>> ends;
  if (!pools.empty()) {
    bool complete = true;
    for (const auto& entry : entries) {
      const JSONElement* from = entry ? ownEntry(elementsIdMap, entry->fromElementId) : nullptr;
      const JSONElement* to = entry ? ownEntry(elementsIdMap, entry->toElementId) : nullptr;
      if (!from || !to || !hasPosition(*from) || !hasPosition(*to) || !from->type || !to->type) {
        complete = false;
        break;
      }
      ends.emplace_back(from, to);
    }
    if (complete) index = PoolIndex::build(pools);
  }
  std::vector<JSONBinding*> result;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    JSONBinding& binding = entryOf(entries[i], "binding");
    bool inside;
    if (index) {
      const auto [from, to] = ends[i];
      inside = !isPoolOrLane(*from->type) && !isPoolOrLane(*to->type) &&
               index->holdsBoth(*from->x, *from->y, *to->x, *to->y);
    } else {
      inside = isInsideContainers(&binding, pools);
    }
    if (!inside) result.push_back(&binding);
  }
  return result;
}

bool JSONProcess::isInside(const JSONElement* element, const JSONElement* container) const {
  if (!element) throw missingValue("element");
  if (!container) throw missingValue("container");
  // Each value is read only when its test is reached, so a box that already
  // fails on x never needs its height.
  if (!(required(container->x, "x") <= required(element->x, "x"))) return false;
  if (!(*element->x <= add32(*container->x, required(container->width, "width")))) return false;
  if (!(required(container->y, "y") <= required(element->y, "y"))) return false;
  if (!(*element->y <= add32(*container->y, required(container->height, "height")))) return false;
  return !isPoolOrLane(required(element->type, "type"));
}

bool JSONProcess::isInsideContainers(const JSONElement* element,
                                     const std::vector<JSONElement*>& containers) const {
  for (const JSONElement* container : containers)
    if (isInside(element, container)) return true;
  return false;
}

bool JSONProcess::isInsideContainers(const JSONBinding* binding,
                                     const std::vector<JSONElement*>& containers) const {
  if (containers.empty()) return false;
  if (!binding) throw missingValue("binding");
  for (const JSONElement* container : containers) {
    if (isInside(getTaskById(binding->fromElementId), container) &&
        isInside(getTaskById(binding->toElementId), container))
      return true;
  }
  return false;
}

void JSONProcess::updateRelatives() {
  // Nested models are relinked after their parent, in element list order and
  // depth first; the nesting depth follows the input, so keep our own stack.
  std::vector<JSONProcess*> pending{this};
  while (!pending.empty()) {
    JSONProcess* model = pending.back();
    pending.pop_back();
    model->updateMappings();
    model->updateLanes();
    model->updateSizes();
    // Only sub-process codes own a nested model; others keep theirs as read.
    const std::vector<JSONElement*> owners = keepIf(model->elements, [](const JSONElement& e) {
      return BPMNUtils::isSubprocessType(required(e.type, "type")) && e.childProcess;
    });
    for (auto it = owners.rbegin(); it != owners.rend(); ++it)
      pending.push_back((*it)->childProcess.get());
  }
}

void JSONProcess::updateMappings() {
  for (const auto& entry : entriesOf(elements, "elements")) {
    JSONElement& element = entryOf(entry, "element");
    element.process = this;
    elementsIdMap[element.id] = &element;
  }
  for (const auto& entry : entriesOf(bindings, "bindings")) {
    JSONBinding& binding = entryOf(entry, "binding");
    binding.process = this;
    bindingsIdMap[binding.id] = &binding;
  }
}

void JSONProcess::updateLanes() {
  for (JSONElement* lane : getTasksByType(BPMNElementTypes::LANE)) {
    if (const JSONElement* pool = getTaskById(lane->poolId)) lane->poolId = pool->id;
  }
}

void JSONProcess::updateSizes() {
  const std::vector<JSONElement*> pools = getTasksByType(BPMNElementTypes::POOL);

  // One pass groups the elements by poolId in list order, so each pool takes
  // its lanes without a scan of its own. Built on the first pool that needs
  // it: the scan it replaces reads every poolId, and so does this.
  std::unordered_map<std::string, std::vector<JSONElement*>> byPoolId;
  bool grouped = false;
  auto lanesOf = [&](const std::string& poolId) {
    if (!grouped) {
      for (const auto& entry : entriesOf(elements, "elements")) {
        JSONElement& element = entryOf(entry, "element");
        byPoolId[required(element.poolId, "poolId")].push_back(&element);
      }
      grouped = true;
    }
    auto found = byPoolId.find(poolId);
    std::vector<JSONElement*> lanes =
        found == byPoolId.end() ? std::vector<JSONElement*>() : found->second;
    orderBySequence(lanes);
    return lanes;
  };

  for (JSONElement* pool : pools) {
    // Every element carries poolId "" by default, so a pool without an id
    // would take the whole diagram, itself included, as its lanes.
    if (!pool->id || pool->id->empty()) continue;
    const std::vector<JSONElement*> lanes = lanesOf(*pool->id);
    if (lanes.empty()) continue;
    std::int32_t top = required(pool->y, "y");
    std::int32_t total = 0;
    for (JSONElement* lane : lanes) {
      lane->y = top;
      lane->x = add32(required(pool->x, "x"), 25);
      lane->width = sub32(required(pool->width, "width"), 25);
      const std::int32_t height = required(lane->height, "height");
      total = add32(total, height);
      top = add32(top, height);
    }
    pool->height = total;
  }
}
