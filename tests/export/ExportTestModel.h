// ExportTestModel.h - test helper: small process models built in code, their export, and reading the text back.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/JSONBinding.h"
#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "export/BPMNExporter.h"

namespace exporttest {

// Appends an element to the model; the box is stored as given.
JSONElement& addElement(JSONProcess& model, const std::string& id, int type, int x = 0, int y = 0,
                        int width = 0, int height = 0);
JSONBinding& addBinding(JSONProcess& model, const std::string& from, const std::string& to);
// Gives a sub-process element its nested model.
JSONProcess& addChildModel(JSONElement& subprocess, const std::string& id = "");

// Relinks the model and exports it whole.
std::string exportText(JSONProcess& root);

// An exporter on a relinked model whose output can be taken piece by piece,
// for calling single writers.
class ExportRun {
public:
  explicit ExportRun(JSONProcess& root);
  BPMNExporter& exporter() { return *exporter_; }
  // What was written since the last call.
  std::string take();

private:
  std::ostringstream out_;
  std::unique_ptr<BPMNExporter> exporter_;
};

std::vector<std::string> splitLines(std::string_view text);
// The value of an attribute in one line of the document; "" when absent.
std::string attributeOf(std::string_view line, std::string_view name);
// The element name of a start tag line ("" when the line holds none).
std::string tagOf(std::string_view line);
// Index of the first line that carries the attribute with the value; -1 when none.
int findLine(const std::vector<std::string>& lines, std::string_view attribute, std::string_view value);
// The element name of the element that is open at the given line.
std::string enclosingTag(const std::vector<std::string>& lines, int index);
// How often the text occurs.
int countOf(std::string_view text, std::string_view piece);
// The text of each BPMNDiagram element of a document, in document order.
std::vector<std::string> diagramsOf(const std::string& document);
// The values of one attribute on the start tags of one element, in order.
std::vector<std::string> valuesOf(const std::string& text, const std::string& tag, const std::string& attribute);

}  // namespace exporttest
