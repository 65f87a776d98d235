// XmlEventBlock.cpp - a run of parser events written down, to be handled later.
#include "importer/XmlEventBlock.h"

void XmlEventBlock::addCount(std::size_t count) { bytes_.append(reinterpret_cast<const char*>(&count), sizeof count); }

void XmlEventBlock::addPiece(const char* data, std::size_t length) {
  addCount(length);
  bytes_.append(data, length);
}

void XmlEventBlock::addStart(const char* name, const char** attributes) {
  bytes_.push_back(kStart);
  addPiece(name, std::strlen(name));
  std::size_t count = 0;
  while (attributes && attributes[2 * count]) ++count;
  addCount(count);
  for (std::size_t i = 0; i < 2 * count; ++i) {
    const char* piece = attributes[i] ? attributes[i] : "";
    addPiece(piece, std::strlen(piece));
  }
}

void XmlEventBlock::addEnd(const char* name) {
  bytes_.push_back(kEnd);
  addPiece(name, std::strlen(name));
}

void XmlEventBlock::addText(const char* data, int length) {
  bytes_.push_back(kText);
  addPiece(data, static_cast<std::size_t>(length));
}
