// BPMNModelIndex.h - the look-ups and filters that the export asks of a model, answered from indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/Nullable.h"
#include "export/BoxLocator.h"
#include "util/IdTable.h"

class JSONBinding;
class JSONElement;
class JSONProcess;

// The export asks the same questions of the model for every node it writes
// (bindings at an element, attached events, lanes of a pool, look-ups by
// id). Scanning the lists for each of them would make the export quadratic,
// so the index reads the whole tree of models once and answers from tables.
// The answers are those of the model's own queries: same members, same
// order; only pools and lanes hold what lies in their own box (see
// tasksInside). The index owns nothing and must not outlive the model, which
// must not change while the index is in use.
class BPMNModelIndex {
public:
  // Reads the tree of models; fails when it nests deeper than kMaxModelDepth
  // or a list holds an absent entry.
  explicit BPMNModelIndex(const JSONProcess& root);

  const JSONProcess& root() const { return root_; }

  // getTaskById on the root model: the root's own elements (the last of
  // several with one id), then the nested models depth first.
  JSONElement* findElement(const Text& id) const;
  // getTaskById on any model of the tree.
  JSONElement* findElementFrom(const JSONProcess& model, const Text& id) const;
  // The model whose list holds the element or binding; null for a stranger.
  const JSONProcess* ownerOf(const JSONElement& element) const;
  const JSONProcess* ownerOf(const JSONBinding& binding) const;
  // findElement of the binding's fromElementId and of its toElementId.
  std::pair<JSONElement*, JSONElement*> ends(const JSONBinding& binding) const;
  // The element whose childProcess the model is; null for the root.
  const JSONElement* parentOf(const JSONProcess& model) const;

  // The element's type code; fails when it is absent.
  static int typeOf(const JSONElement& element);

  // The elements of a model's own list with the code, in list order.
  const std::vector<JSONElement*>& tasksByType(const JSONProcess& model, int type) const;
  // The root's pools, in list order.
  const std::vector<JSONElement*>& rootPools() const { return rootPools_; }
  // Root elements that are neither pools nor lanes and lie in none of the root's pools.
  const std::vector<JSONElement*>& tasksOutsidePools() const;
  // Elements of the container's model inside the box of the element that
  // model's map holds under the container's id; empty for an empty id. A pool
  // or lane is measured by its own box whatever its id, so that every element
  // inside a pool belongs to that pool's process.
  const std::vector<JSONElement*>& tasksInside(const JSONElement& container) const;
  // Root bindings for which no single root pool holds both ends.
  const std::vector<JSONBinding*>& bindingsOutsidePools() const;
  // Bindings of the pool's model whose two ends lie inside the pool's own box.
  const std::vector<JSONBinding*>& bindingsInside(const JSONElement& pool) const;
  // Elements whose poolId is the pool's id, by ascending sequence (stable).
  const std::vector<JSONElement*>& lanes(const JSONElement& pool) const;
  JSONElement* lane(const JSONElement& pool, int index) const;
  // getPool: the element that the poolId names, from the element's own model.
  JSONElement* pool(const JSONElement& element) const;
  // Elements of the host's model attached to the host, in list order.
  const std::vector<JSONElement*>& attachedTasks(const JSONElement& host) const;
  // Bindings of the element's model that end at it (getSourceBindings) and
  // that start at it (getTargetBindings), in list order.
  const std::vector<JSONBinding*>& sourceBindings(const JSONElement& element) const;
  const std::vector<JSONBinding*>& targetBindings(const JSONElement& element) const;
  // The same, kept to bindings whose other end (looked up on the root) is an artifact.
  std::vector<JSONBinding*> sourceAssociationBindings(const JSONElement& element) const;
  std::vector<JSONBinding*> targetAssociationBindings(const JSONElement& element) const;
  // For an element of a nested model: the root bindings that end (or start)
  // at it, where the root's look-up of that end finds this very element.
  // The import files the data connections of sub-process nodes in the root
  // model; these are they. Empty for root elements.
  std::vector<JSONBinding*> rootBindingsTo(const JSONElement& element) const;
  std::vector<JSONBinding*> rootBindingsFrom(const JSONElement& element) const;

  // Top-left corner inside the container's box, borders included, and the
  // element neither pool nor lane (32-bit wrap-around sums).
  static bool isInside(const JSONElement& element, const JSONElement& container);
  // The first of the root's pools that the element is inside, or null.
  const JSONElement* firstPoolHolding(const JSONElement& element) const;

private:
  // The top-left corner of an element, kept packed so that the containment
  // scans, which visit every element once per pool and lane, stay in cache.
  struct Corner {
    std::int32_t x = 0;
    std::int32_t y = 0;
    JSONElement* element = nullptr;
    bool hasX = false;
    bool hasY = false;
    bool typed = false;
    bool poolOrLane = false;
  };

  struct ModelTables {
    std::unordered_map<Text, JSONElement*> ownElements;  // last of one id wins
    IdTable<std::string, std::vector<JSONElement*>> attached;
    IdTable<std::string, std::vector<JSONElement*>> byPoolId;
    IdTable<Text, std::vector<JSONBinding*>> bySource;
    IdTable<Text, std::vector<JSONBinding*>> byTarget;
    std::vector<const JSONProcess*> children;  // nested models in element order
    std::vector<Corner> corners;                // the elements in list order
  };

  const ModelTables& tablesOf(const JSONProcess& model) const;
  bool insideAnyRootPool(const JSONElement& element) const;
  // Which root pools (positions in rootPools_, ascending) the element is
  // inside; for a tree whose positions are known.
  std::vector<std::size_t> poolsHolding(const JSONElement& element) const;
  // tasksInside of every root pool and lane, in one pass.
  void fillRootContainers() const;
  // bindingsInside of every root pool and bindingsOutsidePools, in one pass.
  void fillRootPoolBindings() const;
  // isInside for the element of a corner: the same answers and failures.
  static bool cornerInside(const Corner& corner, std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom);
  // The element whose box decides what lies inside the container; null for an empty id.
  const JSONElement* boxOf(const JSONElement& container) const;
  // Fills idSlots_ from the elements in look-up order; the first of an id stays.
  void buildRootLookup(const std::vector<JSONElement*>& inLookupOrder);
  std::vector<JSONBinding*> rootBindingsAt(const JSONElement& element, bool atTarget) const;
  // The bindings whose other end (looked up on the root) is an artifact.
  std::vector<JSONBinding*> artifactBindings(const std::vector<JSONBinding*>& bindings, bool otherEndIsSource) const;
  // The two ends of each root binding as the root's look-up finds them, in binding order.
  const std::vector<std::pair<JSONElement*, JSONElement*>>& rootEnds() const;

  const JSONProcess& root_;
  std::unordered_map<const JSONProcess*, ModelTables> models_;
  // getTaskById on the root, asked for every end of every connection many
  // times over: an open-addressing table of (hash, id, element), no more
  // than half full, so that a look-up touches one slot and one id.
  struct IdSlot {
    std::size_t hash = 0;
    const std::string* id = nullptr;  // the element's own id text; null for a free slot
    JSONElement* element = nullptr;
  };
  std::vector<IdSlot> idSlots_;
  JSONElement* absentIdElement_ = nullptr;
  IdTable<const JSONElement*, const JSONProcess*> elementOwners_;
  // Each binding's model and ends. The ends of every connection are asked
  // for again and again while it is written, so they are looked up once.
  struct BindingFacts {
    const JSONProcess* owner = nullptr;
    JSONElement* source = nullptr;
    JSONElement* target = nullptr;
  };
  IdTable<const JSONBinding*, BindingFacts> bindings_;
  std::unordered_map<const JSONProcess*, const JSONElement*> parents_;
  std::vector<JSONElement*> rootPools_;
  // Every pool and lane of the root must be asked what lies inside it, which
  // scanning would make quadratic. When every element of the tree has a
  // position and a type and every root pool and lane a size, containment in
  // them is answered from locators; any other tree by the scans, so that its
  // failures stay those of the model's own queries.
  bool positionsKnown_ = true;
  mutable std::unique_ptr<BoxLocator> poolLocator_;
  mutable bool rootContainersReady_ = false;

  // Answers computed on first request.
  mutable bool outsideReady_ = false;
  mutable std::vector<JSONElement*> tasksOutsidePools_;
  mutable bool rootEndsReady_ = false;
  mutable std::vector<std::pair<JSONElement*, JSONElement*>> rootEnds_;
  mutable bool bindingsOutsideReady_ = false;
  mutable std::vector<JSONBinding*> bindingsOutsidePools_;
  mutable std::unordered_map<const JSONElement*, std::vector<JSONElement*>> tasksInside_;
  mutable std::unordered_map<const JSONElement*, std::vector<JSONBinding*>> bindingsInside_;
  mutable std::unordered_map<const JSONElement*, std::vector<JSONElement*>> sortedLanes_;
  mutable std::unordered_map<const JSONProcess*, std::unordered_map<int, std::vector<JSONElement*>>> byType_;
};
