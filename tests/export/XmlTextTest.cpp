// XmlTextTest.cpp - escaping and quoting of exported text, character by character.
#include "export/XmlText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/XmlCheck.h"

namespace {

// Runs one table of raw texts with their escaped forms through XmlText, first through escape alone
// and later through the combined attribute path, so a new row is checked by both. Each result is
// also placed in a tiny document and handed to the expat check, so it must be acceptable XML as
// well as the expected spelling. Quoting has a table of its own, because it works on text that is
// already escaped.
struct EscapeCase {
  const char* description;
  // A std::string instead of a char pointer, because the NUL row carries a zero byte and passes
  // its length of 3; a pointer would end that text after the "a".
  std::string input;
  std::string expected;
};

// A truncated sequence of two bytes gives one replacement reference, while the two-byte overlong
// form gives two. The rows fix that count as well as the character.
const EscapeCase kEscapeCases[] = {
    {"markup characters", "a<b & c>d", "a&lt;b &amp; c&gt;d"},
    {"braces, bar and tilde are references", "{x}|~", "&#123;x&#125;&#124;&#126;"},
    {"z is the last plain character", "xyz", "xyz"},
    {"quotes stay in element text", "say \"hi\" it's", "say \"hi\" it's"},
    {"delete is a reference", "\x7f", "&#127;"},
    {"two-byte character", "Caf\xc3\xa9", "Caf&#233;"},
    {"tab, line feed, carriage return", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
    {"character beyond the BMP is one reference", "\xf0\x9f\x98\x80", "&#128512;"},
    {"empty text", "", ""},
    // XML 1.0 has no place for these, not even as references.
    {"NUL", std::string("a\0b", 3), "a&#65533;b"},
    {"other controls", "\x01\x08\x0b\x0c\x0e\x1f", "&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;"},
    {"U+FFFE and U+FFFF", "\xef\xbf\xbe\xef\xbf\xbf", "&#65533;&#65533;"},
    {"U+FFFD itself", "\xef\xbf\xbd", "&#65533;"},
    {"lone high surrogate", "a\xed\xa0\x80z", "a&#65533;z"},
    {"lone low surrogate", "\xed\xb0\x80", "&#65533;"},
    {"surrogate pair kept as two halves", "\xed\xa0\xbd\xed\xb8\x80", "&#128512;"},
    {"two high halves", "\xed\xa0\x80\xed\xa0\x80", "&#65533;&#65533;"},
    {"stray continuation byte", "a\x80z", "a&#65533;z"},
    {"truncated sequence at the end", "a\xe2\x82", "a&#65533;"},
    {"overlong form", "\xc0\xaf", "&#65533;&#65533;"},
    {"largest code point", "\xf4\x8f\xbf\xbf", "&#1114111;"},
    {"plain run between markup", "ab<cd>ef&gh", "ab&lt;cd&gt;ef&amp;gh"},
    {"markup at both ends", "&x<", "&amp;x&lt;"},
};

TEST(XmlTextTest, EscapesEveryCharacterByItsRow) {
  for (const EscapeCase& row : kEscapeCases) {
    std::string escaped = XmlText::escape(row.input);
    EXPECT_EQ(escaped, row.expected) << row.description;
    // Where char is signed, a byte above 0x7f is negative and would pass the comparison without
    // the cast.
    for (char c : escaped) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << row.description;
    std::string document = "<a>" + escaped + "</a>";
    EXPECT_EQ(xmlcheck::namespaceProblem(document), "") << row.description;
  }
}

// The "&amp;" row shows that quote leaves ampersands alone, so it has to run after escape. In the
// other order the "&quot;" it writes would be escaped again into "&amp;quot;".
TEST(XmlTextTest, QuoteReplacesOnlyTheDoubleQuote) {
  struct QuoteCase {
    const char* input;
    const char* expected;
  };
  const QuoteCase cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\"b", "\"a&quot;b\""},
      {"it's", "\"it's\""},
      {"&amp;", "\"&amp;\""},
  };
  for (const QuoteCase& row : cases) EXPECT_EQ(XmlText::quote(row.input), row.expected) << row.input;
}

// Attribute values are escaped and quoted in one pass; the result must be
// that of the two steps, whatever the text holds.
TEST(XmlTextTest, AttributeValueInOnePassEqualsEscapeThenQuote) {
  std::vector<std::string> inputs = {"\"", "\"\"x\"", "a\"<\"&", "it's \"ok\"\x01"};
  for (const EscapeCase& row : kEscapeCases) inputs.push_back(row.input);
  for (const std::string& input : inputs) {
    std::string value;
    XmlText::appendAttributeValue(value, input);
    EXPECT_EQ(value, XmlText::quote(XmlText::escape(input))) << input;
    EXPECT_EQ(xmlcheck::namespaceProblem("<a v=" + value + "/>"), "") << input;
  }
}

TEST(XmlTextTest, AttributeValueEscapesOnceThenQuotes) {
  std::string value = XmlText::quote(XmlText::escape("a \"b\" & 'c' <d>"));
  EXPECT_EQ(value, "\"a &quot;b&quot; &amp; 'c' &lt;d&gt;\"");
  EXPECT_EQ(xmlcheck::namespaceProblem("<a v=" + value + "/>"), "");
}

}  // namespace
