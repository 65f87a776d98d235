// XmlSourceDecoder.cpp - byte-order marks, the declared encoding and decoding.
#include "importer/XmlSourceDecoder.h"

#include <algorithm>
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

// Whether the first bytes settle the encoding detect() finds for the whole
// input: they hold the marks it looks for and, after "<?xml ", the end of the
// declaration.
bool settlesEncoding(std::string_view head) {
  if (head.size() < 6) return false;
  const bool declaration = head.substr(0, 5) == "<?xml" && isXmlSpace(head[5]);
  return !declaration || head.find("?>") != std::string_view::npos;
}

// The length of the longest prefix whose decoding the bytes after it cannot
// change: all but a trailing sequence that more bytes might complete. A byte
// below 0x80 or from 0xC0 on always starts a sequence of its own, and no
// sequence is longer than four bytes.
std::size_t settledUtf8Prefix(std::string_view bytes) {
  const std::size_t from = bytes.size() > 4 ? bytes.size() - 4 : 0;
  for (std::size_t start = bytes.size(); start-- > from;) {
    const auto byte = static_cast<unsigned char>(bytes[start]);
    if (byte < 0x80 || byte >= 0xC0) {
      std::size_t pos = start;
      const bool open = Utf8::next(bytes, pos) == Utf8::kInvalid && pos == bytes.size();
      return open ? start : bytes.size();
    }
  }
  return bytes.size();
}

// The same for UTF-16: all but an odd last byte and a last unit that may
// start a surrogate pair.
std::size_t settledUtf16Prefix(std::string_view bytes, bool littleEndian) {
  std::size_t settled = bytes.size() - bytes.size() % 2;
  if (settled >= 2) {
    const auto high = static_cast<unsigned char>(bytes[settled - (littleEndian ? 1 : 2)]);
    if (high >= 0xD8 && high <= 0xDB) settled -= 2;
  }
  return settled;
}

std::size_t settledPrefix(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return settledUtf8Prefix(bytes);
    case Encoding::Utf16LE:
      return settledUtf16Prefix(bytes, true);
    case Encoding::Utf16BE:
      return settledUtf16Prefix(bytes, false);
    case Encoding::Latin1:
    case Encoding::Windows1252:
    case Encoding::Ascii:
      break;
  }
  return bytes.size();  // one byte is one character
}

// The text of bytes after their mark: the bytes themselves when they are
// valid UTF-8 already, else `out` filled with the decoded text.
std::string_view decodeBody(std::string_view body, Encoding encoding, std::string& out) {
  switch (encoding) {
    case Encoding::Utf8:
      if (Utf8::isValid(body)) return body;
      out = Utf8::repaired(body);
      return out;
    case Encoding::Utf16LE:
      out = decodeUtf16(body, true);
      return out;
    case Encoding::Utf16BE:
      out = decodeUtf16(body, false);
      return out;
    case Encoding::Latin1:
    case Encoding::Windows1252:
    case Encoding::Ascii:
      out = decodeSingleByte(body, encoding);
      return out;
  }
  return body;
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
  std::string out;
  const std::string_view text = decodeBody(bytes.substr(bomLength), encoding, out);
  return text.data() == out.data() ? std::move(out) : std::string(text);
}

std::string XmlSourceDecoder::decode(std::string&& bytes) {
  std::size_t bomLength = 0;
  if (detect(bytes, bomLength) != Encoding::Utf8 || !Utf8::isValid(std::string_view(bytes).substr(bomLength))) {
    return decode(std::string_view(bytes));
  }
  bytes.erase(0, bomLength);
  return std::move(bytes);
}

void XmlSourceDecoder::decodePieces(const ByteSource& read, std::size_t pieceSize, const TextSink& sink) {
  pieceSize = std::max<std::size_t>(pieceSize, 1);
  // Reads start small and double up to the piece size, so that a small
  // document never pays for a buffer of a whole piece.
  constexpr std::size_t kFirstRead = 4096;
  std::size_t readSize = std::min(pieceSize, kFirstRead);
  std::string bytes;
  bool ended = false;
  const auto readMore = [&] {
    const std::size_t held = bytes.size();
    bytes.resize(held + readSize);
    const std::size_t got = read(bytes.data() + held, readSize);
    bytes.resize(held + got);
    readSize = std::min(pieceSize, readSize * 2);
    ended = got == 0;
    return !ended;
  };
  while (!ended && !settlesEncoding(bytes)) readMore();

  std::size_t bomLength = 0;
  const Encoding encoding = detect(bytes, bomLength);
  bytes.erase(0, bomLength);
  std::string decoded;
  for (;;) {
    const bool last = ended || !readMore();
    const std::size_t settled = last ? bytes.size() : settledPrefix(bytes, encoding);
    if (!sink(decodeBody(std::string_view(bytes).substr(0, settled), encoding, decoded), last) || last) return;
    bytes.erase(0, settled);
  }
}
