// BPMNFlowExporter.h - sequence flows, message flows, associations, data
// associations and groups of an export.
#pragma once

#include <string>

class BPMNExporter;
class JSONBinding;
class JSONElement;

// Writes the connecting elements of the document. It shares the state of
// the export it belongs to (ids, duplicate bindings, the writer).
class BPMNFlowExporter {
public:
  explicit BPMNFlowExporter(BPMNExporter& exporter) : exporter_(exporter) {}

  // pool: the pool of the process element being written; null for the main process.
  void exportSequenceFlows(const JSONElement* pool, const std::string& indent);
  void exportSequenceFlow(const JSONBinding& binding, bool association, const std::string& indent);
  bool isMessageFlow(const JSONElement& source, const JSONElement& target);
  void exportMessageFlow(const JSONBinding& binding, const std::string& indent);
  void exportAnnotations(const JSONElement* pool, const std::string& indent);
  void exportAssociations(const JSONElement* pool, const std::string& indent);
  void exportDataAssociations(const JSONElement& node, const std::string& indent);
  void exportDataAssociation(const JSONElement& node, const JSONElement& dataElement,
                             const JSONBinding& binding, bool input, const std::string& indent);
  void exportGroup(const JSONElement& group, const std::string& indent);

private:
  BPMNExporter& exporter_;
};
