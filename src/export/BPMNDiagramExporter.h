// BPMNDiagramExporter.h - the Diagram Interchange part of an export: diagrams,
// planes, shapes, edges, labels and label styles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "export/ExportTable.h"

class BPMNExporter;
class JSONBinding;
class JSONElement;
class JSONPoint;
class JSONProcess;

// Draws every element and connection that the semantic part wrote, one
// diagram per model: the root model, then each sub-process model whose
// contents were written. Shapes and edges refer to the ids the semantic part
// gave; labels share one id with their style.
class BPMNDiagramExporter {
public:
  static constexpr std::string_view kDiagramNamespace = "http://www.omg.org/spec/BPMN/20100524/DI";
  static constexpr std::string_view kDiNamespace = "http://www.omg.org/spec/DD/20100524/DI";
  static constexpr std::string_view kDcNamespace = "http://www.omg.org/spec/DD/20100524/DC";

  explicit BPMNDiagramExporter(BPMNExporter& exporter) : exporter_(exporter) {}

  // The diagram of the root model, then one for each sub-process model
  // whose contents the semantic part wrote.
  void exportDiagrams(const std::string& indent);
  void exportBPMNDiagram(const std::string& indent, const JSONProcess& process);
  void exportBPMNPlane(const std::string& indent, const JSONProcess& process);
  void exportShape(const JSONElement& element, const std::string& indent);
  void exportBoundaryEventShape(const JSONElement& element, const std::string& indent);
  void exportEdge(const JSONBinding& binding, const std::string& indent);
  void exportWayPoint(const JSONPoint& point, const std::string& indent);

  void exportBounds(const JSONElement& element, const std::string& indent);
  void exportLabel(const JSONElement& element, const std::string& indent);
  void exportLabel(const JSONBinding& binding, const std::string& indent);
  void exportLabelBounds(const JSONElement& element, const std::string& indent);
  void exportLabelBounds(const JSONBinding& binding, const std::string& indent);
  void exportLabelStyle(const JSONElement& element, const std::string& indent);
  void exportLabelStyle(const JSONBinding& binding, const std::string& indent);
  void exportFont(const std::string& indent);
  // The label-style id of an owner's label, made on first request.
  const std::string& getLabelId(const JSONElement& element);
  const std::string& getLabelId(const JSONBinding& binding);

private:
  struct Box {
    std::int32_t x, y, width, height;
  };
  // The label styles of one model's diagram, in the order the labels were
  // written.
  struct LabelStyles {
    ExportTable<const JSONElement*, std::string> elements;
    ExportTable<const JSONBinding*, std::string> bindings;
  };

  Box shapeBox(const JSONElement& element);
  Box laneBox(const JSONElement& lane, std::int32_t height);
  void placeOnHost(const JSONElement& host, Box& box) const;
  void writeBounds(const Box& box, const std::string& indent);
  // Sums of the stored heights of a pool's lanes: entry k is the height of
  // the first k lanes in sequence order.
  const std::vector<std::int32_t>& laneHeights(const JSONElement& pool);
  LabelStyles& labelStylesOf(const JSONProcess* owner);
  // Root bindings drawn in the diagram of a sub-process model instead of the root's.
  const std::vector<const JSONBinding*>& movedBindings(const JSONProcess& model);
  template <class Owner>
  void writeLabel(const Owner& owner, const std::string& indent);
  void writeLabelStyle(const std::string& id, const std::string& indent);

  BPMNExporter& exporter_;
  // Filed by model object, not by model id text: imported models all carry
  // the empty id, and one table for all of them would repeat style ids in
  // every diagram.
  std::unordered_map<const JSONProcess*, LabelStyles> labelStyles_;
  // The model whose plane is being written; labels are filed under it.
  const JSONProcess* currentModel_ = nullptr;
  std::unordered_map<const JSONElement*, std::vector<std::int32_t>> laneHeights_;
  std::unordered_map<const JSONProcess*, std::vector<const JSONBinding*>> movedTo_;
  std::unordered_set<const JSONBinding*> movedBindings_;
  bool movedReady_ = false;
};
