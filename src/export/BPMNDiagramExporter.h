// BPMNDiagramExporter.h - the Diagram Interchange part of an export: diagrams,
// planes, shapes, edges, labels and label styles.
#pragma once

#include <string>

class BPMNExporter;
class JSONProcess;

class BPMNDiagramExporter {
public:
  explicit BPMNDiagramExporter(BPMNExporter& exporter) : exporter_(exporter) {}

  // The diagram of the root model, then one for each sub-process model
  // whose contents the semantic part wrote.
  void exportDiagrams(const std::string& indent);
  void exportBPMNDiagram(const std::string& indent, const JSONProcess& process);

private:
  BPMNExporter& exporter_;
};
