// XmlText.h - the escaping of every text and attribute value that the export writes.
#pragma once

#include <string>
#include <string_view>

// Escaped text is plain ASCII: "<", ">" and "&" become the named entities,
// the characters 32 to 122 stay, and every other character becomes a
// decimal reference to its code point. A character that XML 1.0 does not
// allow at all (a control other than tab, line feed and carriage return, a
// lone surrogate, U+FFFE, U+FFFF) and a malformed UTF-8 sequence are written
// as a reference to U+FFFD, since a reference to them would make the
// document unreadable.
class XmlText {
public:
  XmlText() = delete;

  static void appendEscaped(std::string& out, std::string_view text);
  static std::string escape(std::string_view text);
  // The text in double quotes, each double quote inside as "&quot;".
  static std::string quote(std::string_view text);
  static void appendQuoted(std::string& out, std::string_view text);
  // The attribute form of a text: quote(escape(text)), in one pass.
  static void appendAttributeValue(std::string& out, std::string_view text);
};
