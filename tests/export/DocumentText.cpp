// DocumentText.cpp - normalising exported documents for comparison.
#include "export/DocumentText.h"

#include <regex>
#include <unordered_map>

namespace documenttext {

// Copies the text between matches unchanged and swaps each match for its number. Equal ids get
// equal numbers, so references still line up with what they name: ids A, B, A become Id_1, Id_2,
// Id_1.
std::string numberIds(std::string_view document) {
  static const std::regex kId("Id_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::unordered_map<std::string, int> numbers;
  // The regex iterators and the copy position point into this string, so it has to stay alive and
  // unchanged for the whole loop.
  std::string text(document);
  std::string result;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), kId), end; it != end; ++it) {
    result.append(last, it->prefix().second);
    // The size is read before the insertion, so the first id gets 0 + 1 = 1. A repeated id keeps
    // the number it already has.
    auto found = numbers.try_emplace(it->str(), static_cast<int>(numbers.size()) + 1).first;
    result += "Id_" + std::to_string(found->second);
    last = it->suffix().first;
  }
  result.append(last, text.cend());
  return result;
}

std::string semanticPart(std::string_view document) {
  std::string result;
  bool inDiagram = false;
  std::size_t start = 0;
  while (start < document.size()) {
    std::size_t end = document.find('\n', start);
    end = end == std::string_view::npos ? document.size() : end + 1;
    std::string_view line = document.substr(start, end - start);
    // Tested before the copy, while the closing tag is tested after it, so both tag lines are cut
    // along with the block.
    if (line.rfind("  <BPMNDiagram", 0) == 0) inDiagram = true;
    if (!inDiagram) result += line;
    if (line.rfind("  </BPMNDiagram>", 0) == 0) inDiagram = false;
    start = end;
  }
  return result;
}

std::string linesWith(std::string_view document, std::string_view text) {
  std::string result;
  std::size_t start = 0;
  while (start < document.size()) {
    std::size_t end = document.find('\n', start);
    if (end == std::string_view::npos) end = document.size();
    std::string_view line = document.substr(start, end - start);
    if (line.find(text) != std::string_view::npos) {
      if (!result.empty()) result += '\n';
      result += line;
    }
    start = end + 1;
  }
  return result;
}

std::string processBody(std::string_view document, int n) {
  std::size_t start = 0;
  for (int i = 0; i <= n; ++i) {
    // The leading line feed ties the match to a line start with exactly two spaces of indentation.
    start = document.find("\n  <process ", start);
    if (start == std::string_view::npos) return "(no such process)";
    start += 1;
  }
  start = document.find('\n', start) + 1;
  std::size_t end = document.find("  </process>\n", start);
  return std::string(document.substr(start, end - start));
}

}  // namespace documenttext
