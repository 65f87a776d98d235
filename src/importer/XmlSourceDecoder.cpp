// XmlSourceDecoder.cpp - byte-order marks, the declared encoding and decoding.
#include "importer/XmlSourceDecoder.h"

#include <array>
#include <cstdint>
#include <utility>

#include "importer/AsciiCase.h"
#include "util/Utf8.h"

namespace {

using Encoding = XmlSourceDecoder::Encoding;

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of the encoding pseudo-attribute of a leading XML declaration,
// or empty.
std::string_view declaredEncoding(std::string_view bytes) {
  if (bytes.substr(0, 5) != "<?xml" || bytes.size() < 6 || !isXmlSpace(bytes[5])) return {};
  const std::size_t end = bytes.find("?>");
  const std::string_view declaration = bytes.substr(0, end);
  std::size_t pos = declaration.find("encoding");
  if (pos == std::string_view::npos) return {};
  pos += 8;
  while (pos < declaration.size() && isXmlSpace(declaration[pos])) ++pos;
  if (pos >= declaration.size() || declaration[pos] != '=') return {};
  ++pos;
  while (pos < declaration.size() && isXmlSpace(declaration[pos])) ++pos;
  if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\'')) return {};
  const char quote = declaration[pos++];
  const std::size_t close = declaration.find(quote, pos);
  if (close == std::string_view::npos) return {};
  return declaration.substr(pos, close - pos);
}

// The names a declaration may give each single-byte encoding: the standard
// name and the aliases tools commonly write.
struct EncodingName {
  std::string_view name;
  Encoding encoding;
};
constexpr EncodingName kEncodingNames[] = {
    {"ISO-8859-1", Encoding::Latin1},    {"ISO_8859-1", Encoding::Latin1},   {"ISO8859-1", Encoding::Latin1},
    {"latin1", Encoding::Latin1},        {"l1", Encoding::Latin1},           {"ISO-IR-100", Encoding::Latin1},
    {"IBM819", Encoding::Latin1},        {"CP819", Encoding::Latin1},        {"csISOLatin1", Encoding::Latin1},
    {"windows-1252", Encoding::Windows1252}, {"cp1252", Encoding::Windows1252},
    {"US-ASCII", Encoding::Ascii},       {"ASCII", Encoding::Ascii},         {"ANSI_X3.4-1968", Encoding::Ascii},
    {"ISO646-US", Encoding::Ascii},      {"csASCII", Encoding::Ascii},
};

// windows-1252 at 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

std::string decodeSingleByte(std::string_view bytes, Encoding encoding) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char32_t codePoint = byte;
    if (byte >= 0x80) {
      if (encoding == Encoding::Ascii) {
        codePoint = Utf8::kReplacement;
      } else if (encoding == Encoding::Windows1252 && byte <= 0x9F) {
        const char16_t mapped = kWindows1252High[byte - 0x80];
        codePoint = mapped ? mapped : Utf8::kReplacement;
      }
    }
    Utf8::append(out, codePoint);
  }
  return out;
}

std::string decodeUtf16(std::string_view bytes, bool littleEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(littleEndian ? (second << 8 | first) : (first << 8 | second));
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char16_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        Utf8::append(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    const bool lone = unit >= 0xD800 && unit <= 0xDFFF;
    Utf8::append(out, lone ? Utf8::kReplacement : unit);
  }
  if (i < bytes.size()) Utf8::append(out, Utf8::kReplacement);  // an odd last byte
  return out;
}

}  // namespace

XmlSourceDecoder::Encoding XmlSourceDecoder::detect(std::string_view bytes, std::size_t& bomLength) {
  bomLength = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bomLength = 3;
    return Encoding::Utf8;
  }
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    bomLength = 2;
    return Encoding::Utf16LE;
  }
  if (bytes.substr(0, 2) == "\xFE\xFF") {
    bomLength = 2;
    return Encoding::Utf16BE;
  }
  // UTF-16 without a mark still shows itself by the "<?" it starts with.
  if (bytes.substr(0, 4) == std::string_view("<\0?\0", 4)) return Encoding::Utf16LE;
  if (bytes.substr(0, 4) == std::string_view("\0<\0?", 4)) return Encoding::Utf16BE;
  const std::string_view name = declaredEncoding(bytes);
  for (const EncodingName& known : kEncodingNames) {
    if (equalsIgnoreCase(name, known.name)) return known.encoding;
  }
  return Encoding::Utf8;
}

std::string XmlSourceDecoder::decode(std::string_view bytes) {
  std::size_t bomLength = 0;
  const Encoding encoding = detect(bytes, bomLength);
  const std::string_view body = bytes.substr(bomLength);
  switch (encoding) {
    case Encoding::Utf8:
      return Utf8::isValid(body) ? std::string(body) : Utf8::repaired(body);
    case Encoding::Utf16LE:
      return decodeUtf16(body, true);
    case Encoding::Utf16BE:
      return decodeUtf16(body, false);
    case Encoding::Latin1:
    case Encoding::Windows1252:
    case Encoding::Ascii:
      return decodeSingleByte(body, encoding);
  }
  return std::string(body);
}

std::string XmlSourceDecoder::decode(std::string&& bytes) {
  std::size_t bomLength = 0;
  if (detect(bytes, bomLength) != Encoding::Utf8 || !Utf8::isValid(std::string_view(bytes).substr(bomLength))) {
    return decode(std::string_view(bytes));
  }
  bytes.erase(0, bomLength);
  return std::move(bytes);
}
