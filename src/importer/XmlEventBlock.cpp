// XmlEventBlock.cpp - a run of parser events written down, to be handled later.
#include "importer/XmlEventBlock.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// The most attributes a start tag can have whose names and values are
// measured in one pass without another allocation.
constexpr std::size_t kMeasuredAtOnce = 32;

std::uint32_t lengthOf(std::size_t length) {
  if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a token of 4 GiB or more");
  return static_cast<std::uint32_t>(length);
}

}  // namespace

XmlEventBlock::XmlEventBlock(XmlEventBlock&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

XmlEventBlock& XmlEventBlock::operator=(XmlEventBlock&& other) noexcept {
  bytes_ = std::move(other.bytes_);
  size_ = std::exchange(other.size_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  return *this;
}

void XmlEventBlock::reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  std::unique_ptr<char[]> grown(new char[bytes]);
  if (size_ != 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = bytes;
}

char* XmlEventBlock::extend(std::size_t bytes) {
  if (capacity_ - size_ < bytes) reserve(std::max({std::size_t{4096}, 2 * capacity_, size_ + bytes}));
  char* at = bytes_.get() + size_;
  size_ += bytes;
  return at;
}

char* XmlEventBlock::putPiece(char* at, const char* data, Length length) {
  std::memcpy(at, &length, sizeof length);
  if (length != 0) std::memcpy(at + sizeof length, data, length);
  return at + sizeof length + length;
}

void XmlEventBlock::addStart(const char* name, const char** attributes) {
  std::size_t count = 0;
  while (attributes && attributes[2 * count]) ++count;
  // Each string is measured once: the lengths of a usual tag stay on the
  // stack, those of a tag with very many attributes go to the heap.
  Length measured[2 * kMeasuredAtOnce];
  std::unique_ptr<Length[]> manyLengths;
  Length* lengths = measured;
  if (count > kMeasuredAtOnce) {
    manyLengths.reset(new Length[2 * count]);
    lengths = manyLengths.get();
  }
  const Length nameLength = lengthOf(std::strlen(name));
  std::size_t bytes = 1 + 2 * sizeof(Length) + nameLength;
  for (std::size_t i = 0; i < 2 * count; ++i) {
    lengths[i] = attributes[i] ? lengthOf(std::strlen(attributes[i])) : 0;
    bytes += sizeof(Length) + lengths[i];
  }
  char* at = extend(bytes);
  *at++ = kStart;
  at = putPiece(at, name, nameLength);
  const Length count32 = static_cast<Length>(count);
  std::memcpy(at, &count32, sizeof count32);
  at += sizeof count32;
  for (std::size_t i = 0; i < 2 * count; ++i) at = putPiece(at, attributes[i], lengths[i]);
}

void XmlEventBlock::addEnd() { *extend(1) = kEnd; }

void XmlEventBlock::addText(const char* data, int length) {
  const Length size = lengthOf(static_cast<std::size_t>(length));
  char* at = extend(1 + sizeof(Length) + size);
  *at++ = kText;
  putPiece(at, data, size);
}
