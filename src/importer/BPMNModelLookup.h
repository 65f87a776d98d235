// BPMNModelLookup.h - finds generated elements and bindings by id while their models are being filled.
#pragma once

#include <unordered_map>
#include <vector>

#include "data/Nullable.h"
#include "util/IdTable.h"

class JSONBinding;
class JSONElement;
class JSONProcess;

// Answers what a search of the model's own id map followed by a depth-first
// search of the sub-process models in element-list order would answer, but
// without walking every nested model on each miss: the generator looks up
// ids per flow, shape and edge, and a walk per look-up would make large
// documents quadratic.
class BPMNModelLookup {
public:
  BPMNModelLookup() = default;
  BPMNModelLookup(const BPMNModelLookup&) = delete;
  BPMNModelLookup& operator=(const BPMNModelLookup&) = delete;

  // A sub-process model that is being filled; it is not reachable from its
  // parent until attachChild.
  void openChild(const JSONProcess& child, const JSONProcess& parent);
  // The child's sub-process element has joined the parent's element list.
  void attachChild(const JSONProcess& child);

  // Called after an element or binding was added to a nested model.
  void noteElement(const JSONProcess& model, const Text& id);
  void noteBinding(const JSONProcess& model, const Text& id);

  JSONElement* findElement(const JSONProcess& base, const Text& id) const;
  JSONBinding* findBinding(const JSONProcess& base, const Text& id) const;

private:
  struct Nesting {
    const JSONProcess* parent = nullptr;
    bool attached = false;
  };
  using Candidates = IdTable<Text, std::vector<const JSONProcess*>>;

  // Per base model, the nested hits found so far. A hit never changes: a
  // model joins a base only as its last child, after everything the base
  // already reaches in depth-first order, and a joined model is complete.
  template <class Record>
  using Hits = std::unordered_map<const JSONProcess*, IdTable<Text, Record*>>;

  template <class Record, class MapOf>
  Record* find(const JSONProcess& base, const Text& id, const Candidates& candidates, Hits<Record>& hits,
               MapOf mapOf) const;
  // The first hit in depth-first order among the nested models that hold
  // the id; null when the base reaches none of them.
  template <class Record, class MapOf>
  Record* findNested(const JSONProcess& base, const Text& id, const std::vector<const JSONProcess*>& holders,
                     MapOf mapOf) const;
  bool reaches(const JSONProcess* model, const JSONProcess& base) const;
  static void note(Candidates& candidates, const JSONProcess& model, const Text& id);

  std::unordered_map<const JSONProcess*, Nesting> nesting_;
  // Per id, the nested models whose own map holds it.
  Candidates elementModels_;
  Candidates bindingModels_;
  mutable Hits<JSONElement> elementHits_;
  mutable Hits<JSONBinding> bindingHits_;
};
