// XmlEventBlock.h - a run of parser events written down, to be handled later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "importer/XmlAttributes.h"

// The start tags, end tags and text of a stretch of a document, in the order
// the parser reported them, as one flat run of bytes: the parser writes them
// as it goes and the handlers read them back, on another thread or later on
// the same one, without the parser's own buffers.
class XmlEventBlock {
public:
  XmlEventBlock() = default;
  XmlEventBlock(XmlEventBlock&& other) noexcept;
  XmlEventBlock& operator=(XmlEventBlock&& other) noexcept;

  void addStart(const char* name, const char** attributes);
  // An end tag closes the innermost open start tag, whose name it repeats.
  void addEnd();
  void addText(const char* data, int length);

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  // Room for `bytes` in all without growing.
  void reserve(std::size_t bytes);
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Drops what was written after the first `size` bytes.
  void truncate(std::size_t size) { size_ = size < size_ ? size : size_; }

  // Calls handler.start(name, attributes), handler.end() and
  // handler.text(data) for the events in order, while handler.goesOn().
  // `attributes` is filled anew for each start tag.
  template <typename Handler>
  void replay(Handler& handler, XmlAttributes& attributes) const;

private:
  enum Kind : char { kStart, kEnd, kText };
  // Expat hands every string over with an int length or as one of its
  // buffers, which an int measures: four bytes hold any length.
  using Length = std::uint32_t;

  // Room for `bytes` more bytes at the end; the caller fills all of them.
  char* extend(std::size_t bytes);
  static char* putPiece(char* at, const char* data, Length length);
  std::string_view readPiece(std::size_t& at) const;
  Length readLength(std::size_t& at) const;

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

template <typename Handler>
void XmlEventBlock::replay(Handler& handler, XmlAttributes& attributes) const {
  std::size_t at = 0;
  while (at < size_ && handler.goesOn()) {
    const char kind = bytes_[at++];
    if (kind == kStart) {
      const std::string_view name = readPiece(at);
      attributes.clear();
      for (Length count = readLength(at); count != 0; --count) {
        const std::string_view attributeName = readPiece(at);
        attributes.append(attributeName, readPiece(at));
      }
      handler.start(name, attributes);
    } else if (kind == kEnd) {
      handler.end();
    } else {
      handler.text(readPiece(at));
    }
  }
}

inline XmlEventBlock::Length XmlEventBlock::readLength(std::size_t& at) const {
  Length length;
  std::memcpy(&length, bytes_.get() + at, sizeof length);
  at += sizeof length;
  return length;
}

inline std::string_view XmlEventBlock::readPiece(std::size_t& at) const {
  const Length length = readLength(at);
  const std::string_view piece(bytes_.get() + at, length);
  at += length;
  return piece;
}
