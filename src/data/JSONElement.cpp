// JSONElement.cpp - construction, text form and the element's own queries.
#include "data/JSONElement.h"

#include "data/JSONProcess.h"

JSONElement::JSONElement() = default;
JSONElement::JSONElement(JSONProcess* owner) : process(owner) {}
JSONElement::~JSONElement() = default;

namespace {

bool hasUsableId(const Text& id) { return id && !id->empty(); }

// The element's queries run on its owning model; one read from JSON text has
// it only after relinking, and asking before then is a fault of the caller.
const JSONProcess& owningModel(const JSONProcess* process) {
  if (!process) throw missingValue("the element's owning model");
  return *process;
}

// Runs a query of the owning model with this element's id; an absent or
// empty id asks nothing.
template <class Result>
Result askOwner(const JSONElement& element, Result (JSONProcess::*query)(const Text&) const) {
  if (!hasUsableId(element.id)) return {};
  return (owningModel(element.process).*query)(element.id);
}

}  // namespace

std::vector<JSONElement*> JSONElement::getAttachedTasks() const {
  return askOwner(*this, &JSONProcess::getTasksByAttachedToId);
}

std::vector<JSONBinding*> JSONElement::getBindingsInside() const {
  return askOwner(*this, &JSONProcess::getBindingsInsideById);
}

std::vector<JSONElement*> JSONElement::getLanes() const {
  return askOwner(*this, &JSONProcess::getLanesByPoolId);
}

std::vector<JSONElement*> JSONElement::getTasksInside() const {
  return askOwner(*this, &JSONProcess::getTasksInsideById);
}

std::vector<JSONBinding*> JSONElement::getSourceBindings() const {
  return askOwner(*this, &JSONProcess::getBindingsByTargetId);
}

std::vector<JSONBinding*> JSONElement::getTargetBindings() const {
  // Unlike the other queries, an empty id is asked like any other.
  if (!id) return {};
  return owningModel(process).getBindingsBySourceId(id);
}

std::vector<JSONBinding*> JSONElement::getSourceAssociationBindings() const {
  return askOwner(*this, &JSONProcess::getAssociationBindingsByTargetId);
}

std::vector<JSONBinding*> JSONElement::getTargetAssociationBindings() const {
  return askOwner(*this, &JSONProcess::getAssociationBindingsBySourceId);
}

JSONElement* JSONElement::getLane(int index) const {
  if (index < 0) throw LintavoError("IndexOutOfRange", "lane index " + std::to_string(index));
  const std::vector<JSONElement*> lanes = getLanes();
  return static_cast<std::size_t>(index) < lanes.size() ? lanes[static_cast<std::size_t>(index)] : nullptr;
}

JSONElement* JSONElement::getPool() const {
  if (!hasUsableId(poolId)) return nullptr;
  return owningModel(process).getTaskById(poolId);
}

std::string JSONElement::toString() const {
  return (name ? *name : std::string("null")) + " " + (type ? std::to_string(*type) : std::string("null"));
}
