// JSONProcess.cpp - adding to a model, look-ups, filters and link rebuilding.
#include "data/JSONProcess.h"

#include "data/JsonMapper.h"
#include "util/BPMNUtils.h"

JSONProcess::~JSONProcess() = default;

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

void JSONProcess::updateRelatives() {
  throw LintavoError("NotYetImplemented", "relinking is not built yet");
}
