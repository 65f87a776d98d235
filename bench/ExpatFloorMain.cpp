// ExpatFloorMain.cpp - parses a file with expat and empty handlers: the least any import costs.
#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void XMLCALL onStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL onEnd(void*, const XML_Char*) {}
void XMLCALL onText(void*, const XML_Char*, int) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: bench-expat-floor FILE\n";
    return 1;
  }
  // Read whole, as the import does, so both pay for the same reading.
  std::ifstream in(std::filesystem::path(argv[1]), std::ios::binary);
  if (!in) {
    std::cerr << "bench-expat-floor: cannot open " << argv[1] << '\n';
    return 1;
  }
  in.seekg(0, std::ios::end);
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in) {
    std::cerr << "bench-expat-floor: cannot read " << argv[1] << '\n';
    return 1;
  }

  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return 1;
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);
  // In pieces, as a streaming reader hands them over.
  constexpr std::size_t kChunk = 64 * 1024;
  std::size_t offset = 0;
  bool parsed;
  do {
    const std::size_t length = std::min(kChunk, text.size() - offset);
    const char* piece = text.data() + offset;
    offset += length;
    parsed = XML_Parse(parser, piece, static_cast<int>(length), offset == text.size()) == XML_STATUS_OK;
  } while (parsed && offset < text.size());
  if (!parsed) {
    std::cerr << "bench-expat-floor: " << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
              << XML_GetCurrentLineNumber(parser) << '\n';
  }
  XML_ParserFree(parser);
  return parsed ? 0 : 1;
}
