// GeneratorTestSupport.h - running the generator and reading the model in the generator tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONPoint.h"
#include "data/JSONProcess.h"
#include "importer/BPMNContext.h"
#include "importer/BPMNGenerator.h"

namespace generatortest {

// Runs the generator on a prepared context and turns the resulting model into plain values that a
// test can compare in one expectation. The generator lives only for the call, and the returned
// process belongs to the caller. Lookups hand out pointers and references into that model, so it
// must outlive them. The element, binding and error lists are dereferenced unchecked and must be
// present.
inline std::unique_ptr<JSONProcess> generate(BPMNContext& context, BPMNVendors vendor = BPMNVendors::OTHER) {
  BPMNGenerator generator(context);
  generator.setVendor(vendor);
  return generator.generateJSONProcess();
}

// prefix followed by the number; built in place so that optimisers see no
// overlapping copies.
inline std::string numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

inline const JSONElement* find(const JSONProcess& model, const std::string& id) {
  for (const auto& entry : *model.elements) {
    // With duplicate ids the first entry in model order is returned.
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

inline const JSONElement& element(const JSONProcess& model, const std::string& id) {
  const JSONElement* found = find(model, id);
  // A fatal gtest assertion needs a void function, so this helper throws instead; gtest reports
  // the exception as a failure of the running test.
  if (!found) throw std::runtime_error("no element " + id);
  return *found;
}

inline const JSONBinding& binding(const JSONProcess& model, const std::string& id) {
  for (const auto& entry : *model.bindings) {
    if (entry->id == id) return *entry;
  }
  throw std::runtime_error("no binding " + id);
}

inline std::vector<std::string> ids(const JSONProcess& model) {
  std::vector<std::string> out;
  // The placeholder keeps an entry without an id in the list, so count and positions still match
  // the model.
  for (const auto& entry : *model.elements) out.push_back(entry->id.value_or("<absent>"));
  return out;
}

inline std::vector<std::string> bindingIds(const JSONProcess& model) {
  std::vector<std::string> out;
  for (const auto& entry : *model.bindings) out.push_back(entry->id.value_or("<absent>"));
  return out;
}

inline std::vector<std::string> errors(const JSONProcess& model) {
  std::vector<std::string> out;
  for (const Text& message : *model.importErrors) out.push_back(message.value_or("<absent>"));
  return out;
}

// A connection's bend points as pairs.
inline std::vector<std::pair<int, int>> bends(const JSONBinding& binding) {
  std::vector<std::pair<int, int>> out;
  // Both coordinates must be set, as they are dereferenced unchecked.
  for (const auto& point : *binding.points) out.emplace_back(*point->x, *point->y);
  return out;
}

inline void addWayPoints(BPMNContext::EdgeContext& edge, std::initializer_list<std::pair<int, int>> wayPoints) {
  // Appends behind way points already there, so a second call extends the edge.
  for (auto [x, y] : wayPoints) edge.getWayPoints().emplace_back(x, y);
}

inline std::vector<Int> geometry(const JSONElement& e) { return {e.x, e.y, e.width, e.height}; }

inline std::vector<Int> ends(const JSONBinding& b) {
  return {b.fromHandle, b.fromX, b.fromY, b.toHandle, b.toX, b.toY};
}

}  // namespace generatortest
