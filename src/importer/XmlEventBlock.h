// XmlEventBlock.h - a run of parser events written down, to be handled later.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "importer/XmlAttributes.h"

// The start tags, end tags and text of a stretch of a document, in the order
// the parser reported them, as one flat run of bytes: the parser writes them
// as it goes and the handlers read them back, on another thread or later on
// the same one, without the parser's own buffers.
class XmlEventBlock {
public:
  void addStart(const char* name, const char** attributes);
  void addEnd(const char* name);
  void addText(const char* data, int length);

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  void clear() { bytes_.clear(); }
  // Drops what was written after the first `size` bytes.
  void truncate(std::size_t size) { bytes_.resize(size); }

  // Calls handler.start(name, attributes), handler.end(name) and
  // handler.text(data) for the events in order, while handler.goesOn().
  // `attributes` is filled anew for each start tag.
  template <typename Handler>
  void replay(Handler& handler, XmlAttributes& attributes) const;

private:
  enum Kind : char { kStart, kEnd, kText };

  void addCount(std::size_t count);
  void addPiece(const char* data, std::size_t length);
  std::string_view readPiece(std::size_t& at) const;
  std::size_t readCount(std::size_t& at) const;

  std::string bytes_;
};

template <typename Handler>
void XmlEventBlock::replay(Handler& handler, XmlAttributes& attributes) const {
  std::size_t at = 0;
  while (at < bytes_.size() && handler.goesOn()) {
    const char kind = bytes_[at++];
    if (kind == kStart) {
      const std::string_view name = readPiece(at);
      attributes.clear();
      for (std::size_t count = readCount(at); count != 0; --count) {
        const std::string_view attributeName = readPiece(at);
        attributes.append(attributeName, readPiece(at));
      }
      handler.start(name, attributes);
    } else if (kind == kEnd) {
      handler.end(readPiece(at));
    } else {
      handler.text(readPiece(at));
    }
  }
}

inline std::size_t XmlEventBlock::readCount(std::size_t& at) const {
  std::size_t count;
  std::memcpy(&count, bytes_.data() + at, sizeof count);
  at += sizeof count;
  return count;
}

inline std::string_view XmlEventBlock::readPiece(std::size_t& at) const {
  const std::size_t length = readCount(at);
  const std::string_view piece(bytes_.data() + at, length);
  at += length;
  return piece;
}
