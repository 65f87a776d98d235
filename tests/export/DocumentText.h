// DocumentText.h - test helper: exported text made comparable across runs (ids numbered, diagrams cut).
#pragma once

#include <string>
#include <string_view>

namespace documenttext {

// Each distinct "Id_" + UUID replaced by "Id_" + its number of first appearance.
std::string numberIds(std::string_view document);
// The document without its BPMNDiagram blocks: the semantic part.
std::string semanticPart(std::string_view document);
// The lines of the document that contain the text, joined by line feeds.
std::string linesWith(std::string_view document, std::string_view text);
// The lines inside the n-th process element (0: the main process).
std::string processBody(std::string_view document, int n = 0);

}  // namespace documenttext
