// XmlCheck.cpp - a namespace-aware expat parse for the export tests.
#include "export/XmlCheck.h"

#include <expat.h>

#include <algorithm>
#include <regex>
#include <unordered_map>

namespace xmlcheck {

namespace {

// Attributes that name another element of the document by its id.
constexpr std::string_view kReferenceAttributes[] = {
    "sourceRef", "targetRef", "bpmnElement", "processRef", "attachedToRef", "dataStoreRef",
    "labelStyle", "default", "calledElement", "categoryValueRef", "messageRef", "itemSubjectRef"};
// Elements whose text is the id of another element.
constexpr std::string_view kReferenceElements[] = {"incoming", "outgoing", "flowNodeRef", "sourceRef",
                                                   "targetRef"};

template <std::size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N]) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The parser reports a namespaced name as "uri|task", which gives "task"; a name without a
// namespace has no bar and comes back whole.
std::string_view localName(std::string_view expanded) {
  auto bar = expanded.rfind('|');
  return bar == std::string_view::npos ? expanded : expanded.substr(bar + 1);
}

// Filled by the handlers during one parse. Ids and references are kept apart and compared only
// afterwards, because a reference may stand before the element it names.
struct Collected {
  std::vector<std::string> names;
  std::vector<std::string> ids;
  // What refers, and the id it names.
  std::vector<std::pair<std::string, std::string>> references;
  // The text of the reference element being read, when one is open.
  bool inReferenceText = false;
  std::string text;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& collected = *static_cast<Collected*>(data);
  collected.names.emplace_back(name);
  // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
  // Unprefixed attributes carry no namespace, so they are compared without localName.
  for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
    std::string_view attributeName = attribute[0];
    if (attributeName == "id") collected.ids.emplace_back(attribute[1]);
    if (isOneOf(attributeName, kReferenceAttributes)) {
      collected.references.emplace_back(std::string(localName(name)) + "@" + std::string(attributeName),
                                        attribute[1]);
    }
  }
  // Set anew at each start tag, so a child element inside a reference element ends the collecting
  // unless it is a reference element itself.
  collected.inReferenceText = isOneOf(localName(name), kReferenceElements);
  collected.text.clear();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
  auto& collected = *static_cast<Collected*>(data);
  // Expat may deliver one run of text in several calls, so the pieces are appended. The text is
  // not trimmed: white space around an id becomes part of it.
  if (collected.inReferenceText) collected.text.append(text, static_cast<std::size_t>(length));
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  auto& collected = *static_cast<Collected*>(data);
  if (collected.inReferenceText) {
    collected.references.emplace_back(std::string(localName(name)), collected.text);
  }
  // Without this reset, the line breaks and indentation after the end tag would be collected as
  // well.
  collected.inReferenceText = false;
}

// Returns "" when the document parses, otherwise the error with its position. What the handlers
// gathered before an error stays in the collection, so callers check the result first.
std::string parse(std::string_view document, Collected& collected) {
  XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
  XML_SetUserData(parser, &collected);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  std::string problem;
  // The final 1 marks this buffer as the whole document, so an element left open at its end is an
  // error. The position must be read before the parser is freed.
  if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_ERROR) {
    problem = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
              std::to_string(XML_GetCurrentColumnNumber(parser));
  }
  XML_ParserFree(parser);
  return problem;
}

}  // namespace

std::string namespaceProblem(std::string_view document) {
  Collected collected;
  return parse(document, collected);
}

std::vector<std::string> expandedElementNames(std::string_view document) {
  Collected collected;
  // A document that fails to parse gives an empty list, not the names read up to the error.
  if (!parse(document, collected).empty()) return {};
  return collected.names;
}

std::vector<std::string> documentProblems(std::string_view document) {
  Collected collected;
  // A parse error is reported alone, since ids missing from a half-read document would show up as
  // dangling references.
  if (std::string problem = parse(document, collected); !problem.empty()) return {problem};
  static const std::regex kExportedId("Id_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::vector<std::string> problems;
  std::unordered_map<std::string, int> seen;
  for (const std::string& id : collected.ids) {
    if (!std::regex_match(id, kExportedId)) problems.push_back("not an exported id: \"" + id + "\"");
    // Comparing with exactly 2 reports a repeated id once, even when it occurs three times.
    if (++seen[id] == 2) problems.push_back("id used twice: " + id);
  }
  for (const auto& [where, id] : collected.references) {
    // All ids are counted by now, so forward references resolve. An empty reference is reported
    // too, unless some element carries an empty id.
    if (!seen.count(id)) problems.push_back(where + " names no element: \"" + id + "\"");
  }
  return problems;
}

}  // namespace xmlcheck
