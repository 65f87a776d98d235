// BPMNModelLookup.cpp - id look-ups across nested models.
#include "importer/BPMNModelLookup.h"

#include "data/JSONProcess.h"

// Resolves an id from a base model: its own map first, then the models nested under it. The note
// methods list which nested models hold an id, and openChild and attachChild record the parent
// links, so a search starts from those holders. A holder counts once each link from it up to the
// base is attached. openChild has to come before attachChild, which ignores a child it has no
// record of.
void BPMNModelLookup::openChild(const JSONProcess& child, const JSONProcess& parent) {
  nesting_[&child] = Nesting{&parent, false};
}

void BPMNModelLookup::attachChild(const JSONProcess& child) {
  auto found = nesting_.find(&child);
  if (found != nesting_.end()) found->second.attached = true;
}

void BPMNModelLookup::note(Candidates& candidates, const JSONProcess& model, const Text& id) {
  std::vector<const JSONProcess*>& models = candidates[id];
  // Only the last entry is compared, so a model noted again after another one is listed twice.
  // That merely sends findNested to its ordered walk.
  if (models.empty() || models.back() != &model) models.push_back(&model);
}

void BPMNModelLookup::noteElement(const JSONProcess& model, const Text& id) {
  note(elementModels_, model, id);
}

void BPMNModelLookup::noteBinding(const JSONProcess& model, const Text& id) {
  note(bindingModels_, model, id);
}

bool BPMNModelLookup::reaches(const JSONProcess* model, const JSONProcess& base) const {
  while (model != &base) {
    auto found = nesting_.find(model);
    if (found == nesting_.end() || !found->second.attached) return false;
    model = found->second.parent;
  }
  return true;
}

template <class Record, class MapOf>
Record* BPMNModelLookup::find(const JSONProcess& base, const Text& id, const Candidates& candidates,
                             Hits<Record>& hits, MapOf mapOf) const {
  const auto& own = mapOf(base);
  // Checked before the cache, so an own entry added later wins over a nested hit remembered
  // earlier.
  if (auto hit = own.find(id); hit != own.end()) return hit->second;
  auto listed = candidates.find(id);
  if (listed == candidates.end()) return nullptr;
  auto& baseHits = hits[&base];
  if (auto known = baseHits.find(id); known != baseHits.end()) return known->second;
  Record* found = findNested<Record>(base, id, listed->second, mapOf);
  // Misses are not remembered, because attaching another child can turn them into hits.
  if (found) baseHits.emplace(id, found);
  return found;
}

template <class Record, class MapOf>
Record* BPMNModelLookup::findNested(const JSONProcess& base, const Text& id,
                                   const std::vector<const JSONProcess*>& holders, MapOf mapOf) const {
  const JSONProcess* holder = nullptr;
  int reachable = 0;
  for (const JSONProcess* model : holders) {
    if (model != &base && reaches(model, base)) {
      holder = model;
      ++reachable;
    }
  }
  if (reachable == 0) return nullptr;
  // With one reachable holder the order cannot matter. at() throws if the id was noted without
  // being in the model's map.
  if (reachable == 1) return mapOf(*holder).at(id);
  // The same id in several nested models: the first in depth-first order
  // wins. Walked with a stack of our own, as nesting follows the input.
  std::vector<const JSONProcess*> pending{&base};
  while (!pending.empty()) {
    const JSONProcess* model = pending.back();
    pending.pop_back();
    const auto& map = mapOf(*model);
    if (auto hit = map.find(id); hit != map.end()) return hit->second;
    if (!model->elements) continue;
    const auto& elements = *model->elements;
    // Pushed in reverse so that the first child is popped first: for children B and C, B and
    // everything below it is searched before C.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
      if (*it && (*it)->childProcess) pending.push_back((*it)->childProcess.get());
    }
  }
  return nullptr;
}

JSONElement* BPMNModelLookup::findElement(const JSONProcess& base, const Text& id) const {
  return find<JSONElement>(base, id, elementModels_, elementHits_,
                           [](const JSONProcess& model) -> const auto& { return model.elementsIdMap; });
}

JSONBinding* BPMNModelLookup::findBinding(const JSONProcess& base, const Text& id) const {
  return find<JSONBinding>(base, id, bindingModels_, bindingHits_,
                           [](const JSONProcess& model) -> const auto& { return model.bindingsIdMap; });
}
