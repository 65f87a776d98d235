// BPMNModelIndex.cpp - one pass over the tree of models, then answers from tables.
#include "export/BPMNModelIndex.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>
#include <tuple>
#include <utility>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "util/BPMNElementTypes.h"
#include "util/BPMNUtils.h"
#include "util/Int32.h"

namespace {

// Queries hand out lists by reference, so a miss needs an empty list that outlives the call.
const std::vector<JSONElement*> kNoElements;
const std::vector<JSONBinding*> kNoBindings;

bool isPoolOrLane(int type) { return type == BPMNElementTypes::POOL || type == BPMNElementTypes::LANE; }

// Queries that test an id with this treat an empty text like an absent one, even when the model
// files elements under the empty id.
bool hasText(const Text& text) { return text && !text->empty(); }

// Returns a reference to the stored value or to the fallback itself and inserts nothing. A caller
// that passes the reference on needs a long-lived fallback, such as the constant empty lists; the
// owner look-ups copy the pointer out at once.
template <class Map, class Key, class Value>
const Value& valueOr(const Map& map, const Key& key, const Value& fallback) {
  auto found = map.find(key);
  return found == map.end() ? fallback : found->second;
}

}  // namespace

// The walk first files the lists of each model. The ends of bindings wait for a second pass,
// because a binding may name an element of a model that the walk reaches later. The tables keep
// addresses of elements, bindings and id texts, so moving or replacing any of them would leave
// dangling pointers.
BPMNModelIndex::BPMNModelIndex(const JSONProcess& root) : root_(root) {
  // The nesting follows the input, so the walk keeps its own stack.
  std::vector<std::pair<const JSONProcess*, int>> pending{{&root, 1}};
  std::vector<JSONElement*> lookupOrder;
  std::vector<const JSONBinding*> allBindings;
  while (!pending.empty()) {
    auto [model, depth] = pending.back();
    pending.pop_back();
    // The root counts as depth 1, so a model at depth kMaxModelDepth is still read and the level
    // below it fails.
    if (depth > kMaxModelDepth) {
      throw LintavoError("ModelTooDeep", "sub-process models nest deeper than " + std::to_string(kMaxModelDepth));
    }
    // Tables and parent links are keyed by the model's address, so a second visit would file its
    // entries twice and blur which element owns it.
    if (models_.count(model)) {
      throw LintavoError("InvalidModel", "a sub-process model appears twice in the model");
    }
    ModelTables& tables = models_[model];
    const auto& elements = required(model->elements, "elements");
    // Sized up front: growing these tables one element at a time rehashes
    // them over and over on a large model.
    tables.ownElements.reserve(elements.size());
    tables.corners.reserve(elements.size());
    if (model == &root) elementOwners_.reserve(elements.size());
    for (const auto& entry : elements) {
      JSONElement& element = required(entry, "element");
      // Corners keep one entry per element in list order, duplicates of an id included, so
      // containment scans return elements in the order of the model's list.
      Corner& corner = tables.corners.emplace_back();
      corner.element = &element;
      corner.hasX = element.x.has_value();
      corner.hasY = element.y.has_value();
      corner.x = element.x.value_or(0);
      corner.y = element.y.value_or(0);
      corner.typed = element.type.has_value();
      corner.poolOrLane = corner.typed && isPoolOrLane(*element.type);
      // One gap anywhere in the tree switches the whole index to the scans, since the locator
      // paths dereference positions without checking them.
      if (!corner.hasX || !corner.hasY || !corner.typed) positionsKnown_ = false;
      // Sizes are tested for the root's pools and lanes alone, because theirs are the boxes given
      // to a locator.
      if (model == &root && corner.poolOrLane && (!element.width || !element.height)) positionsKnown_ = false;
      elementOwners_[&element] = model;
      // Assignment lets a later element replace an earlier one with the same id. Both stay in the
      // corners and in the owner table.
      tables.ownElements[element.id] = &element;
      if (hasText(element.attachedToId)) tables.attached[*element.attachedToId].push_back(&element);
      if (element.poolId) tables.byPoolId[*element.poolId].push_back(&element);
      if (element.childProcess) {
        tables.children.push_back(element.childProcess.get());
        parents_[element.childProcess.get()] = &element;
      }
    }
    const auto& bindings = required(model->bindings, "bindings");
    tables.bySource.reserve(bindings.size());
    tables.byTarget.reserve(bindings.size());
    if (model == &root) bindings_.reserve(bindings.size());
    for (const auto& entry : bindings) {
      JSONBinding& binding = required(entry, "binding");
      bindings_[&binding].owner = model;
      allBindings.push_back(&binding);
      tables.bySource[binding.fromElementId].push_back(&binding);
      tables.byTarget[binding.toElementId].push_back(&binding);
    }
    // Children go on the stack in reverse so that the first is popped first: for children A and B,
    // the walk reads A, then the models nested in A, then B.
    for (auto child = tables.children.rbegin(); child != tables.children.rend(); ++child) {
      pending.emplace_back(*child, depth + 1);
    }
    // Pre-order: the first model of the walk that holds an id keeps it.
    for (const auto& [id, element] : tables.ownElements) lookupOrder.push_back(element);
  }
  // The order inside one model is that of a hash map, which does no harm because the map holds one
  // element per id. The order between models decides which duplicate wins.
  buildRootLookup(lookupOrder);
  for (const JSONBinding* binding : allBindings) {
    BindingFacts& facts = bindings_.find(binding)->second;
    // Ends are resolved on the root whatever model owns the binding; an id that nothing carries
    // leaves a null end.
    facts.source = findElement(binding->fromElementId);
    facts.target = findElement(binding->toElementId);
  }
  for (const auto& entry : *root.elements) {
    // A root element without a type makes the construction fail here, whereas one in a nested
    // model merely clears positionsKnown_.
    if (typeOf(*entry) == BPMNElementTypes::POOL) rootPools_.push_back(entry.get());
  }
}

// A model that the constructor did not walk is an error here, not an empty result.
const BPMNModelIndex::ModelTables& BPMNModelIndex::tablesOf(const JSONProcess& model) const {
  auto found = models_.find(&model);
  if (found == models_.end()) throw LintavoError("InvalidModel", "a model outside the exported tree");
  return found->second;
}

int BPMNModelIndex::typeOf(const JSONElement& element) { return required(element.type, "the type of an element"); }

// The capacity is a power of two, so the mask can replace a division, and at least twice the
// element count, so a probe meets a free slot and ends. Five elements give 2, 4, 8, then 16 slots;
// none give 2, so a look-up in an empty model ends too.
void BPMNModelIndex::buildRootLookup(const std::vector<JSONElement*>& inLookupOrder) {
  std::size_t capacity = 2;
  while (capacity < 2 * inLookupOrder.size()) capacity *= 2;
  idSlots_.assign(capacity, IdSlot{});
  const std::size_t mask = capacity - 1;
  bool absentFiled = false;
  for (JSONElement* element : inLookupOrder) {
    // An absent id has no text to hash, so its first element is kept beside the table. It stays
    // distinct from an empty id, which gets an ordinary slot.
    if (!element->id) {
      if (!absentFiled) absentIdElement_ = element;
      absentFiled = true;
      continue;
    }
    const std::string& id = *element->id;
    const std::size_t hash = std::hash<std::string_view>{}(id);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      IdSlot& slot = idSlots_[at];
      if (!slot.id) {
        slot = IdSlot{hash, &id, element};
        break;
      }
      // The id is already filed by an element earlier in the look-up order, which keeps the slot.
      // Comparing hashes first spares most text comparisons.
      if (slot.hash == hash && *slot.id == id) break;
    }
  }
}

// Probes from the same start and in the same steps as buildRootLookup, so the first free slot
// proves that the id is absent. The two loops must change together.
JSONElement* BPMNModelIndex::findElement(const Text& id) const {
  if (!id) return absentIdElement_;
  const std::size_t hash = std::hash<std::string_view>{}(*id);
  const std::size_t mask = idSlots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const IdSlot& slot = idSlots_[at];
    if (!slot.id) return nullptr;
    if (slot.hash == hash && *slot.id == *id) return slot.element;
  }
}

// Searches the given model and then the models nested in it, depth first; enclosing models are not
// searched. The root has its own table with the same order of precedence.
JSONElement* BPMNModelIndex::findElementFrom(const JSONProcess& model, const Text& id) const {
  if (&model == &root_) return findElement(id);
  std::vector<const JSONProcess*> pending{&model};
  while (!pending.empty()) {
    const ModelTables& tables = tablesOf(*pending.back());
    pending.pop_back();
    auto found = tables.ownElements.find(id);
    if (found != tables.ownElements.end()) return found->second;
    // The reversed children put the first nested model on top of the stack, as in the
    // constructor's walk.
    pending.insert(pending.end(), tables.children.rbegin(), tables.children.rend());
  }
  return nullptr;
}

const JSONProcess* BPMNModelIndex::ownerOf(const JSONElement& element) const {
  return valueOr(elementOwners_, &element, static_cast<const JSONProcess*>(nullptr));
}

const JSONProcess* BPMNModelIndex::ownerOf(const JSONBinding& binding) const {
  auto found = bindings_.find(&binding);
  return found == bindings_.end() ? nullptr : found->second.owner;
}

// A binding of the tree answers from the ends stored at construction; a stranger is looked up
// afresh on the root. Either end can be null.
std::pair<JSONElement*, JSONElement*> BPMNModelIndex::ends(const JSONBinding& binding) const {
  auto found = bindings_.find(&binding);
  if (found == bindings_.end()) return {findElement(binding.fromElementId), findElement(binding.toElementId)};
  return {found->second.source, found->second.target};
}

const JSONElement* BPMNModelIndex::parentOf(const JSONProcess& model) const {
  return valueOr(parents_, &model, static_cast<const JSONElement*>(nullptr));
}

const std::vector<JSONElement*>& BPMNModelIndex::tasksByType(const JSONProcess& model, int type) const {
  auto& byType = byType_[&model];
  // Entering the requested code, even when no element has it, leaves the map non-empty, so a model
  // without elements is not treated as unread on the next call.
  if (byType.empty()) {
    // One pass files every code of the model, so each later question is a look-up.
    byType[type];
    for (const auto& entry : required(model.elements, "elements")) byType[typeOf(*entry)].push_back(entry.get());
  }
  // A code that no element has yields an empty list. Adding it leaves lists returned earlier in
  // place, since unordered_map does not move its values.
  return byType[type];
}

// With a container at x 10 and width 100, corners at x 10 and x 110 are inside and one at 111 is
// outside. The container's size and the element's type are demanded only once the comparisons
// before them have passed.
bool BPMNModelIndex::isInside(const JSONElement& element, const JSONElement& container) {
  int cx = required(container.x, "x"), cy = required(container.y, "y");
  int ex = required(element.x, "x"), ey = required(element.y, "y");
  if (cx > ex || ex > add32(cx, required(container.width, "width"))) return false;
  if (cy > ey || ey > add32(cy, required(container.height, "height"))) return false;
  return !isPoolOrLane(typeOf(element));
}

// A missing y matters only when x is in range, and a missing type only when both are, so an
// element far from the box does not fail for them.
bool BPMNModelIndex::cornerInside(const Corner& corner, std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t bottom) {
  if (!corner.hasX) throw missingValue("x");
  if (left > corner.x || corner.x > right) return false;
  if (!corner.hasY) throw missingValue("y");
  if (top > corner.y || corner.y > bottom) return false;
  if (!corner.typed) throw missingValue("the type of an element");
  return !corner.poolOrLane;
}

// Both branches give false for pools and lanes, which count as inside no pool.
bool BPMNModelIndex::insideAnyRootPool(const JSONElement& element) const {
  if (positionsKnown_) return !poolsHolding(element).empty();
  for (const JSONElement* pool : rootPools_) {
    if (isInside(element, *pool)) return true;
  }
  return false;
}

// Positions come in ascending order, so the front one is the first pool in list order, the same
// pool at which the scan stops.
const JSONElement* BPMNModelIndex::firstPoolHolding(const JSONElement& element) const {
  if (positionsKnown_) {
    const std::vector<std::size_t> pools = poolsHolding(element);
    return pools.empty() ? nullptr : rootPools_[pools.front()];
  }
  for (const JSONElement* pool : rootPools_) {
    if (isInside(element, *pool)) return pool;
  }
  return nullptr;
}

// Callers must check positionsKnown_ first: coordinates and sizes are dereferenced unchecked. The
// locator is built on the first request, and box i belongs to rootPools_[i], so its answers serve
// directly as pool positions.
std::vector<std::size_t> BPMNModelIndex::poolsHolding(const JSONElement& element) const {
  if (isPoolOrLane(typeOf(element))) return {};
  if (!poolLocator_) {
    std::vector<BoxLocator::Box> boxes;
    for (const JSONElement* pool : rootPools_) {
      boxes.push_back({*pool->x, *pool->y, add32(*pool->x, *pool->width), add32(*pool->y, *pool->height)});
    }
    poolLocator_ = std::make_unique<BoxLocator>(std::move(boxes));
  }
  return poolLocator_->holding(*element.x, *element.y);
}

// Requires positionsKnown_, for the same unchecked reads. An element inside overlapping boxes,
// such as a pool and one of its lanes, is filed under each of them.
void BPMNModelIndex::fillRootContainers() const {
  std::vector<const JSONElement*> containers;
  std::vector<BoxLocator::Box> boxes;
  const auto& corners = tablesOf(root_).corners;
  for (const Corner& corner : corners) {
    if (!corner.poolOrLane) continue;
    const JSONElement& box = *corner.element;
    containers.push_back(&box);
    boxes.push_back({*box.x, *box.y, add32(*box.x, *box.width), add32(*box.y, *box.height)});
  }
  const BoxLocator locator(std::move(boxes));
  std::vector<std::vector<JSONElement*>> inside(containers.size());
  // Walking the corners in list order keeps each container's result in list order without sorting.
  for (const Corner& corner : corners) {
    if (corner.poolOrLane) continue;
    for (std::size_t container : locator.holding(corner.x, corner.y)) inside[container].push_back(corner.element);
  }
  for (std::size_t i = 0; i < containers.size(); ++i) tasksInside_.try_emplace(containers[i], std::move(inside[i]));
  rootContainersReady_ = true;
}

// Requires positionsKnown_. A binding belongs to a pool when both of its ends do, so the pools of
// the two ends are intersected: ends in pools {0, 2} and {2, 3} file it under 2, while {0} and {1}
// put it outside. An unresolved end also puts it outside.
void BPMNModelIndex::fillRootPoolBindings() const {
  const auto& ends = rootEnds();
  const auto& bindings = *root_.bindings;
  std::vector<std::vector<JSONBinding*>> inside(rootPools_.size());
  std::vector<JSONBinding*> outside;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    auto [from, to] = ends[i];
    bool inOnePool = false;
    if (from && to) {
      const std::vector<std::size_t> fromPools = poolsHolding(*from);
      const std::vector<std::size_t> toPools = poolsHolding(*to);
      std::vector<std::size_t> both;
      // set_intersection needs both inputs sorted, which the ascending positions from poolsHolding
      // provide.
      std::set_intersection(fromPools.begin(), fromPools.end(), toPools.begin(), toPools.end(),
                            std::back_inserter(both));
      for (std::size_t pool : both) inside[pool].push_back(bindings[i].get());
      inOnePool = !both.empty();
    }
    if (!inOnePool) outside.push_back(bindings[i].get());
  }
  for (std::size_t i = 0; i < rootPools_.size(); ++i) bindingsInside_.try_emplace(rootPools_[i], std::move(inside[i]));
  // A list that callers may already hold by reference is left as it is.
  if (!bindingsOutsideReady_) bindingsOutsidePools_ = std::move(outside);
  bindingsOutsideReady_ = true;
}

// Built once in list order; pools and lanes are skipped first, because insideAnyRootPool would
// report them as outside.
const std::vector<JSONElement*>& BPMNModelIndex::tasksOutsidePools() const {
  if (!outsideReady_) {
    for (const auto& entry : *root_.elements) {
      if (!isPoolOrLane(typeOf(*entry)) && !insideAnyRootPool(*entry)) tasksOutsidePools_.push_back(entry.get());
    }
    outsideReady_ = true;
  }
  return tasksOutsidePools_;
}

const JSONElement* BPMNModelIndex::boxOf(const JSONElement& container) const {
  const JSONProcess* model = ownerOf(container);
  if (!model) return nullptr;
  // A pool or lane holds what lies in its own box. Measuring against another
  // element that shares its id, or against nothing for an empty id, would
  // leave the elements inside this box out of every process of the document.
  if (isPoolOrLane(typeOf(container))) return &container;
  // Other container types need an id, as their box is found through the table of ids. The later
  // look-up cannot miss, because the owner filed this container's id too.
  if (!hasText(container.id)) return nullptr;
  // Containment is measured against the element the model files under the
  // id: the last of several that share it.
  return tablesOf(*model).ownElements.at(container.id);
}

const std::vector<JSONElement*>& BPMNModelIndex::tasksInside(const JSONElement& container) const {
  auto cached = tasksInside_.find(&container);
  if (cached != tasksInside_.end()) return cached->second;
  // One pass answers for all root pools and lanes at once. Nested containers, other types and
  // trees with gaps go through the scan below.
  if (positionsKnown_ && !rootContainersReady_ && ownerOf(container) == &root_ && isPoolOrLane(typeOf(container))) {
    fillRootContainers();
    return tasksInside_.at(&container);
  }
  std::vector<JSONElement*> result;
  if (const JSONElement* box = boxOf(container)) {
    const auto& corners = tablesOf(*ownerOf(container)).corners;
    if (!corners.empty()) {
      // The box's edges are read as isInside reads them, once for the scan.
      std::int32_t left = required(box->x, "x");
      std::int32_t top = required(box->y, "y");
      std::int32_t right = add32(left, required(box->width, "width"));
      std::int32_t bottom = add32(top, required(box->height, "height"));
      for (const Corner& corner : corners) {
        if (cornerInside(corner, left, top, right, bottom)) result.push_back(corner.element);
      }
    }
  }
  // The result is cached by address, and later insertions do not move it, so the returned
  // reference stays valid.
  return tasksInside_[&container] = std::move(result);
}

// Entry i belongs to binding i of the root's list; callers index both lists together and rely on
// that.
const std::vector<std::pair<JSONElement*, JSONElement*>>& BPMNModelIndex::rootEnds() const {
  if (!rootEndsReady_) {
    for (const auto& entry : *root_.bindings) {
      rootEnds_.push_back(ends(*entry));
    }
    rootEndsReady_ = true;
  }
  return rootEnds_;
}

const std::vector<JSONBinding*>& BPMNModelIndex::bindingsOutsidePools() const {
  if (!bindingsOutsideReady_ && positionsKnown_) fillRootPoolBindings();
  if (!bindingsOutsideReady_) {
    const auto& ends = rootEnds();
    for (std::size_t i = 0; i < ends.size(); ++i) {
      auto [from, to] = ends[i];
      bool inOnePool = false;
      for (const JSONElement* pool : rootPools_) {
        // A null end cannot lie in a pool, so the binding counts as outside them all.
        if (!from || !to) break;
        if (isInside(*from, *pool) && isInside(*to, *pool)) {
          inOnePool = true;
          break;
        }
      }
      if (!inOnePool) bindingsOutsidePools_.push_back((*root_.bindings)[i].get());
    }
    bindingsOutsideReady_ = true;
  }
  return bindingsOutsidePools_;
}

// With known positions, the first question about any root pool fills the answers for all of them.
// Otherwise each pool scans its own model's bindings.
const std::vector<JSONBinding*>& BPMNModelIndex::bindingsInside(const JSONElement& pool) const {
  auto cached = bindingsInside_.find(&pool);
  if (cached != bindingsInside_.end()) return cached->second;
  if (positionsKnown_ && ownerOf(pool) == &root_ && typeOf(pool) == BPMNElementTypes::POOL) {
    fillRootPoolBindings();
    return bindingsInside_.at(&pool);
  }
  std::vector<JSONBinding*> result;
  if (const JSONElement* box = boxOf(pool)) {
    const JSONProcess* model = ownerOf(pool);
    const auto& bindings = *model->bindings;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      JSONElement* from;
      JSONElement* to;
      if (model == &root_) {
        std::tie(from, to) = rootEnds()[i];
      } else {
        // Ends of a nested model's bindings are sought from that model downwards, not on the root,
        // so an equal id elsewhere in the tree does not capture them.
        from = findElementFrom(*model, bindings[i]->fromElementId);
        to = findElementFrom(*model, bindings[i]->toElementId);
      }
      if (from && to && isInside(*from, *box) && isInside(*to, *box)) result.push_back(bindings[i].get());
    }
  }
  return bindingsInside_[&pool] = std::move(result);
}

// Works on a copy of the filed list, which stays in model order. Membership rests on poolId alone;
// the type of an element is not checked.
const std::vector<JSONElement*>& BPMNModelIndex::lanes(const JSONElement& pool) const {
  auto cached = sortedLanes_.find(&pool);
  if (cached != sortedLanes_.end()) return cached->second;
  std::vector<JSONElement*> result;
  const JSONProcess* model = ownerOf(pool);
  if (model && hasText(pool.id)) {
    result = valueOr(tablesOf(*model).byPoolId, *pool.id, kNoElements);
    if (result.size() > 1) {
      // The comparator dereferences both sequences, so absent ones must fail before the sort. A
      // single lane needs no order and may lack a sequence.
      for (const JSONElement* lane : result) required(lane->sequence, "the sequence of a lane");
      // Equal sequences keep their list order: lanes A, B, C with sequences 2, 1, 2 come out as B,
      // A, C.
      std::stable_sort(result.begin(), result.end(),
                       [](const JSONElement* a, const JSONElement* b) { return *a->sequence < *b->sequence; });
    }
  }
  return sortedLanes_[&pool] = std::move(result);
}

// The index counts in sequence order, not list order. One past the end gives null, while a
// negative one is an error.
JSONElement* BPMNModelIndex::lane(const JSONElement& pool, int index) const {
  if (index < 0) throw LintavoError("InvalidModel", "a negative lane index");
  const std::vector<JSONElement*>& all = lanes(pool);
  return static_cast<std::size_t>(index) < all.size() ? all[static_cast<std::size_t>(index)] : nullptr;
}

// The search starts at the element's own model and goes down, so a pool held by an enclosing model
// is not found.
JSONElement* BPMNModelIndex::pool(const JSONElement& element) const {
  const JSONProcess* model = ownerOf(element);
  if (!model || !hasText(element.poolId)) return nullptr;
  return findElementFrom(*model, element.poolId);
}

const std::vector<JSONElement*>& BPMNModelIndex::attachedTasks(const JSONElement& host) const {
  const JSONProcess* model = ownerOf(host);
  if (!model || !hasText(host.id)) return kNoElements;
  return valueOr(tablesOf(*model).attached, *host.id, kNoElements);
}

// The name refers to the far end: bindings that lead to this element are filed under its id as
// their target, hence byTarget.
const std::vector<JSONBinding*>& BPMNModelIndex::sourceBindings(const JSONElement& element) const {
  const JSONProcess* model = ownerOf(element);
  if (!model || !hasText(element.id)) return kNoBindings;
  return valueOr(tablesOf(*model).byTarget, element.id, kNoBindings);
}

const std::vector<JSONBinding*>& BPMNModelIndex::targetBindings(const JSONElement& element) const {
  // An empty id is asked like any other here; only an absent one gives nothing.
  const JSONProcess* model = ownerOf(element);
  // The table can hold bindings without a fromElementId under the absent key; this test keeps them
  // from being given to an element that has no id.
  if (!model || !element.id) return kNoBindings;
  return valueOr(tablesOf(*model).bySource, element.id, kNoBindings);
}

// Filters bindings by the type of their far end and keeps their order. Ends come from the root
// look-up even for bindings of a nested model.
std::vector<JSONBinding*> BPMNModelIndex::artifactBindings(const std::vector<JSONBinding*>& bindings,
                                                         bool otherEndIsSource) const {
  std::vector<JSONBinding*> result;
  for (JSONBinding* binding : bindings) {
    const auto [source, target] = ends(*binding);
    JSONElement* other = otherEndIsSource ? source : target;
    // A dangling far end fails the call here, whereas the pool queries merely count such a binding
    // as outside.
    if (!other) throw LintavoError("InvalidModel", "a connection names an element that does not exist");
    if (BPMNUtils::isArtifactType(typeOf(*other))) result.push_back(binding);
  }
  return result;
}

// These bindings end at the element, so the far end to test is the source; the target variant
// below tests the opposite one.
std::vector<JSONBinding*> BPMNModelIndex::sourceAssociationBindings(const JSONElement& element) const {
  return artifactBindings(sourceBindings(element), true);
}

std::vector<JSONBinding*> BPMNModelIndex::targetAssociationBindings(const JSONElement& element) const {
  return artifactBindings(targetBindings(element), false);
}

// Root bindings name ends by id alone, so the element must be the one that the root look-up finds.
// If another element wins its id, the bindings belong to that one and the result is empty.
std::vector<JSONBinding*> BPMNModelIndex::rootBindingsAt(const JSONElement& element, bool atTarget) const {
  std::vector<JSONBinding*> result;
  if (ownerOf(element) == &root_ || !hasText(element.id) || findElement(element.id) != &element) return result;
  const ModelTables& tables = tablesOf(root_);
  for (JSONBinding* binding : valueOr(atTarget ? tables.byTarget : tables.bySource, element.id, kNoBindings)) {
    result.push_back(binding);
  }
  return result;
}

std::vector<JSONBinding*> BPMNModelIndex::rootBindingsTo(const JSONElement& element) const {
  return rootBindingsAt(element, true);
}

std::vector<JSONBinding*> BPMNModelIndex::rootBindingsFrom(const JSONElement& element) const {
  return rootBindingsAt(element, false);
}
