// Utf8.cpp - UTF-8 decoding with the replacement rules of the converter.
#include "util/Utf8.h"

#include <cstdint>
#include <cstring>

namespace {
// Everything here but the encoder rests on one strict decoder that walks a text by a position its
// caller holds. The validity check, the repair and the UTF-16 measures step it until that position
// reaches the end. Each call moves on by at least one byte, so these loops end on malformed input
// too. No state is kept between calls.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

// pos must lie inside the text, since the lead byte is read unchecked; the loops below test that
// before each call.
char32_t Utf8::next(std::string_view text, std::size_t& pos) {
  auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byteAt(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // After E0, a second byte below A0 would encode a value under U+0800, which fits in two bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    // F0 90 starts at U+10000, F4 8F ends at U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return kInvalid;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 1; k < length; ++k, ++i) {
    if (i >= text.size()) {
      pos = i;
      return kInvalid;
    }
    unsigned char byte = byteAt(i);
    bool ok = k == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
    if (!ok) {
      // The offending byte is not consumed, as it may start a character itself: E2 82 41 gives one
      // kInvalid, then 'A'.
      pos = i;
      return kInvalid;
    }
    value = (value << 6) | (byte & 0x3F);
  }
  pos = i;
  return value;
}

bool Utf8::isValid(std::string_view text) { return firstInvalid(text) == std::string_view::npos; }

std::size_t Utf8::firstInvalid(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Runs of ASCII, the bulk of a document, need no decoding.
    std::uint64_t block;
    if (text.size() - pos >= sizeof block) {
      // Copied rather than read in place, as pos need not be aligned for a 64-bit read.
      std::memcpy(&block, text.data() + pos, sizeof block);
      if ((block & kHighBits) == 0) {
        pos += sizeof block;
        continue;
      }
    }
    const std::size_t start = pos;
    if (next(text, pos) == kInvalid) return start;
  }
  return std::string_view::npos;
}

std::string Utf8::repaired(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    char32_t codePoint = next(text, pos);
    if (codePoint == kInvalid) {
      append(out, kReplacement);
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

void Utf8::append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8::utf16Length(std::string_view text) {
  std::size_t units = 0, pos = 0;
  while (pos < text.size()) {
    char32_t cp = next(text, pos);
    // kInvalid is numerically above FFFF, so without its own test a malformed sequence would count
    // two.
    units += (cp != kInvalid && cp > 0xFFFF) ? 2 : 1;
  }
  return units;
}

std::string_view Utf8::utf16Prefix(std::string_view text, std::size_t units) {
  std::size_t used = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t start = pos;
    char32_t cp = next(text, pos);
    std::size_t need = (cp != kInvalid && cp > 0xFFFF) ? 2 : 1;
    // With two units allowed, 'a' followed by U+1F600 gives just "a": one unit is used and the
    // next character needs two.
    if (used + need > units) return text.substr(0, start);
    used += need;
  }
  return text;
}
