// BPMNFlowExporter.h - sequence flows, message flows, associations, data
// associations and groups of an export.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/Nullable.h"

class BPMNExporter;
class JSONBinding;
class JSONElement;
class JSONProcess;

// Writes the connecting elements of the document. A binding records no kind
// of its own: which element stands for it follows from the type codes of its
// two ends and from the pools they belong to. It shares the state of the
// export it belongs to (ids, duplicate bindings, the writer) and records in
// it every binding and group it writes, so that the diagram part draws only
// what the document holds.
class BPMNFlowExporter {
public:
  explicit BPMNFlowExporter(BPMNExporter& exporter) : exporter_(exporter) {}

  // pool: the pool of the process element being written; null for the main process.
  void exportSequenceFlows(const JSONElement* pool, const std::string& indent);
  void exportSequenceFlow(const JSONBinding& binding, bool association, const std::string& indent);
  // A flow that crosses from one pool to another, or touches a pool shape.
  bool isMessageFlow(const JSONElement& source, const JSONElement& target);
  void exportMessageFlow(const JSONBinding& binding, const std::string& indent);
  void exportAnnotations(const JSONElement* pool, const std::string& indent);
  void exportAssociations(const JSONElement* pool, const std::string& indent);
  void exportDataAssociations(const JSONElement& node, const std::string& indent);
  void exportDataAssociation(const JSONElement& node, const JSONElement& dataElement,
                             const JSONBinding& binding, bool input, const std::string& indent);
  void exportGroup(const JSONElement& group, const std::string& indent);

  // The id text of the pool an element belongs to: the pool its poolId
  // names, else the root pool that holds it by position, else "".
  const std::string& getPoolText(const JSONElement& element);

private:
  const std::vector<JSONBinding*>& processBindings(const JSONElement* pool) const;
  // The end of a binding as the whole export resolves it: on the root model.
  JSONElement& endOf(JSONElement* end, const Text& id, const char* role) const;
  JSONElement& sourceOf(const JSONBinding& binding) const;
  JSONElement& targetOf(const JSONBinding& binding) const;
  // A connection to an element that the document leaves out (a boundary
  // event without a host, a lane of no pool, a pool inside a sub-process)
  // would name nothing, so it is written nowhere.
  bool endsInDocument(const JSONElement& source, const JSONElement& target) const;
  // The root element whose nested models hold the element (itself for a
  // root element).
  const JSONElement& topLevelElement(const JSONElement& element);
  void writeFlow(std::string_view tag, const JSONBinding& binding, const std::string& sourceRef,
                 const std::string& targetRef, const std::string& indent);

  BPMNExporter& exporter_;
  std::unordered_map<const JSONElement*, std::string> poolTexts_;
  // Nested model -> the root element that (through any depth) owns it.
  std::unordered_map<const JSONProcess*, const JSONElement*> topLevelOwners_;
  bool topLevelOwnersReady_ = false;
};
