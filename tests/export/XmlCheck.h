// XmlCheck.h - test helper: whether a document parses as namespace-well-formed XML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xmlcheck {

// Parses the document with expat in namespace mode (every prefix must be
// declared). Answers "" when it parses, else the parser's message with the
// line and column.
std::string namespaceProblem(std::string_view document);

// The expanded names ("namespace|local") of the document's elements, in
// document order; empty when the document does not parse.
std::vector<std::string> expandedElementNames(std::string_view document);

// Everything wrong with an exported document, one sentence each; empty for a
// sound one. It must parse in namespace mode, every `id` must be an exported
// id ("Id_" and a version-4 UUID) that no other element carries, and every
// reference (the reference attributes such as sourceRef, bpmnElement,
// processRef, labelStyle, and the text of incoming, outgoing, flowNodeRef,
// sourceRef and targetRef elements) must name an id of the document.
std::vector<std::string> documentProblems(std::string_view document);

}  // namespace xmlcheck
