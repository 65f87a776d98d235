// XmlText.cpp - escaping and quoting of exported text.
#include "export/XmlText.h"

#include <cstddef>
#include <string>

#include "util/Utf8.h"

namespace {

bool isSurrogate(char32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// A surrogate half in its three-byte form (how the model keeps a lone half
// read from JSON): ED A0..BF xx. Answers the half, or 0 when there is none.
char32_t surrogateAt(std::string_view text, std::size_t pos) {
  if (pos + 2 >= text.size()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(pos) != 0xED || byte(pos + 1) < 0xA0 || byte(pos + 1) > 0xBF) return 0;
  if ((byte(pos + 2) & 0xC0) != 0x80) return 0;
  return 0xD000 | ((byte(pos + 1) & 0x3F) << 6) | (byte(pos + 2) & 0x3F);
}

bool isXmlChar(char32_t codePoint) {
  if (codePoint < 32) return codePoint == 9 || codePoint == 10 || codePoint == 13;
  if (isSurrogate(codePoint)) return false;
  return codePoint != 0xFFFE && codePoint != 0xFFFF && codePoint <= 0x10FFFF;
}

void appendReference(std::string& out, char32_t codePoint) {
  out += "&#";
  out += std::to_string(static_cast<unsigned long>(codePoint));
  out += ';';
}

// The bytes written as they are: ASCII 32 to 122 other than "<", ">" and
// "&", and in an attribute value other than the double quote too.
struct PlainBytes {
  bool inText[256] = {};
  bool inAttribute[256] = {};
  constexpr PlainBytes() {
    for (int byte = 32; byte <= 122; ++byte) {
      inText[byte] = byte != '<' && byte != '>' && byte != '&';
      inAttribute[byte] = inText[byte] && byte != '"';
    }
  }
};
constexpr PlainBytes kPlain;

// Escapes the text; with quoteMarks, a double quote becomes "&quot;" too,
// which is what quoting the escaped text would give.
void appendEscapedText(std::string& out, std::string_view text, bool quoteMarks) {
  const bool* plain = quoteMarks ? kPlain.inAttribute : kPlain.inText;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Most text is plain: copy each run of plain bytes in one piece.
    std::size_t run = pos;
    while (run < text.size() && plain[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text, pos, run - pos);
    pos = run;
    if (pos == text.size()) break;
    unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      switch (byte) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: appendReference(out, isXmlChar(byte) ? byte : Utf8::kReplacement);
      }
      continue;
    }
    if (char32_t high = surrogateAt(text, pos)) {
      // A pair kept as two halves still stands for one character.
      char32_t low = high < 0xDC00 ? surrogateAt(text, pos + 3) : 0;
      if (low >= 0xDC00) {
        appendReference(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
        pos += 6;
      } else {
        appendReference(out, Utf8::kReplacement);
        pos += 3;
      }
      continue;
    }
    char32_t codePoint = Utf8::next(text, pos);
    appendReference(out, codePoint != Utf8::kInvalid && isXmlChar(codePoint) ? codePoint : Utf8::kReplacement);
  }
}

}  // namespace

void XmlText::appendEscaped(std::string& out, std::string_view text) { appendEscapedText(out, text, false); }

void XmlText::appendAttributeValue(std::string& out, std::string_view text) {
  out += '"';
  appendEscapedText(out, text, true);
  out += '"';
}

std::string XmlText::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string XmlText::quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

void XmlText::appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t pos = 0;
  for (std::size_t mark = text.find('"'); mark != std::string_view::npos; mark = text.find('"', pos)) {
    out.append(text, pos, mark - pos);
    out += "&quot;";
    pos = mark + 1;
  }
  out.append(text, pos);
  out += '"';
}
