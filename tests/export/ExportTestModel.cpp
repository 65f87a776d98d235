// ExportTestModel.cpp - building models in code and reading exported text for the export tests.
#include "export/ExportTestModel.h"

namespace exporttest {

// Hands back the element as stored in the model, so a caller can go on to set its name, pool or
// options.
JSONElement& addElement(JSONProcess& model, const std::string& id, int type, int x, int y, int width,
                        int height) {
  auto element = std::make_unique<JSONElement>(&model);
  element->id = id;
  element->type = type;
  element->x = x;
  element->y = y;
  element->width = width;
  element->height = height;
  return model.addTask(std::move(element));
}

JSONBinding& addBinding(JSONProcess& model, const std::string& from, const std::string& to) {
  auto binding = std::make_unique<JSONBinding>(&model);
  // The running count keeps ids apart when two connections join the same ends: the first in an
  // empty model is "S->T1#0", a second between the same elements "S->T1#1".
  binding->id = from + "->" + to + "#" + std::to_string(model.bindings->size());
  binding->fromElementId = from;
  binding->toElementId = to;
  return model.addBinding(std::move(binding));
}

// Replaces a nested model the element already had, which ends references to the old one. The
// element owns the new one.
JSONProcess& addChildModel(JSONElement& subprocess, const std::string& id) {
  subprocess.childProcess = std::make_unique<JSONProcess>();
  subprocess.childProcess->id = id;
  return *subprocess.childProcess;
}

std::string exportText(JSONProcess& root) {
  root.updateRelatives();
  std::ostringstream out;
  BPMNExporter::exportTo(root, out);
  return out.str();
}

// The exporter is created in the body, not in an initialiser list, because the model has to be
// relinked first.
ExportRun::ExportRun(JSONProcess& root) {
  root.updateRelatives();
  exporter_ = std::make_unique<BPMNExporter>(root, out_);
}

std::string ExportRun::take() {
  std::string text = out_.str();
  // Emptying the buffer makes the next call return only what is written after this one.
  out_.str("");
  return text;
}

// A final line feed adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "", "b".
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(0, end));
    // The last line may lack a line feed; the minimum keeps the cut within the view.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string attributeOf(std::string_view line, std::string_view name) {
  // The leading space stops "id" from matching the tail of a longer attribute name. The value is
  // returned as written, with entities such as &amp; left undecoded.
  const std::string key = " " + std::string(name) + "=\"";
  auto start = line.find(key);
  if (start == std::string_view::npos) return "";
  start += key.size();
  return std::string(line.substr(start, line.find('"', start) - start));
}

std::string tagOf(std::string_view line) {
  auto open = line.find('<');
  if (open == std::string_view::npos || open + 1 >= line.size() || line[open + 1] == '/') return "";
  auto end = line.find_first_of(" />", open + 1);
  return std::string(line.substr(open + 1, end - open - 1));
}

int findLine(const std::vector<std::string>& lines, std::string_view attribute, std::string_view value) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An absent attribute also reads as "", so an empty value would match the first line without
    // the attribute; it finds nothing instead.
    if (!value.empty() && attributeOf(lines[i], attribute) == value) return static_cast<int>(i);
  }
  return -1;
}

// Replays the lines before the index on a stack, relying on one element per line. After
// "<process>" and "<task>" the stack holds both, so the answer for the next line is "task".
std::string enclosingTag(const std::vector<std::string>& lines, int index) {
  std::vector<std::string> open;
  for (int i = 0; i < index; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::string tag = tagOf(line);
    const bool closes = line.find("</") != std::string::npos || line.find("/>") != std::string::npos;
    // An element that starts and ends on one line never encloses a later one, and the XML
    // declaration has no end tag to pop it.
    if (!tag.empty() && !closes && line.find("<?") == std::string::npos) open.push_back(tag);
    if (tag.empty() && closes && !open.empty()) open.pop_back();
  }
  return open.empty() ? "" : open.back();
}

int countOf(std::string_view text, std::string_view piece) {
  int count = 0;
  // The search resumes behind the match, so overlapping occurrences count once: "aa" is found once
  // in "aaa".
  for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

std::vector<std::string> diagramsOf(const std::string& document) {
  std::vector<std::string> diagrams;
  for (auto at = document.find("  <BPMNDiagram"); at != std::string::npos;
       at = document.find("  <BPMNDiagram", at + 1)) {
    const auto end = document.find("  </BPMNDiagram>", at);
    diagrams.push_back(document.substr(at, end - at));
  }
  return diagrams;
}

std::vector<std::string> valuesOf(const std::string& text, const std::string& tag, const std::string& attribute) {
  std::vector<std::string> values;
  for (const std::string& line : splitLines(text)) {
    // A tag without the attribute still adds "", so the result has one entry for each matching
    // start tag.
    if (tagOf(line) == tag) values.push_back(attributeOf(line, attribute));
  }
  return values;
}

}  // namespace exporttest
