// XmlSourceDecoderTest.cpp - byte-order marks, declared encodings and repair of the input bytes.
#include <gtest/gtest.h>

#include <string>

#include "importer/XmlSourceDecoder.h"

namespace {

std::string utf16(const std::u16string& text, bool littleEndian) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}

TEST(XmlSourceDecoderTest, DecodesByMarkOrDeclarationAndRepairsTheRest) {
  struct Case {
    const char* what;
    std::string bytes, text;
  } const cases[] = {
      {"plain UTF-8", "<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
      {"UTF-8 mark is dropped", "\xEF\xBB\xBF<a/>", "<a/>"},
      {"invalid UTF-8 becomes U+FFFD", "<a>\xE9t\xE9</a>", "<a>\xEF\xBF\xBDt\xEF\xBF\xBD</a>"},
      {"UTF-16 little endian", utf16(u"<a>\u00E9\u20AC\U0001F600</a>", true),
       "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a>"},
      {"UTF-16 big endian", utf16(u"<a>\u00E9</a>", false), "<a>\xC3\xA9</a>"},
      {"UTF-16 lone surrogate", utf16(std::u16string(u"<a>") + char16_t(0xD800) + u"</a>", true),
       "<a>\xEF\xBF\xBD</a>"},
      {"UTF-16 odd last byte", utf16(u"<a/>", true) + "x", "<a/>\xEF\xBF\xBD"},
      {"UTF-16 little endian without a mark", utf16(u"<?xml version='1.0'?><a>\u00E9</a>", true).substr(2),
       "<?xml version='1.0'?><a>\xC3\xA9</a>"},
      {"UTF-16 big endian without a mark", utf16(u"<?xml version='1.0'?><a>\u20AC</a>", false).substr(2),
       "<?xml version='1.0'?><a>\xE2\x82\xAC</a>"},
      {"declared ISO-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9\x80</a>",
       "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9\xC2\x80</a>"},
      {"declared latin-1 in lower case", "<?xml version=\"1.0\" encoding = \"iso-8859-1\"?><a>\xE7</a>",
       "<?xml version=\"1.0\" encoding = \"iso-8859-1\"?><a>\xC3\xA7</a>"},
      {"declared windows-1252", "<?xml version='1.0' encoding='Windows-1252'?><a>\x80\x93\x81\xE9</a>",
       "<?xml version='1.0' encoding='Windows-1252'?><a>\xE2\x82\xAC\xE2\x80\x9C\xEF\xBF\xBD\xC3\xA9</a>"},
      {"declared US-ASCII", "<?xml version='1.0' encoding='us-ascii'?><a>\xE9</a>",
       "<?xml version='1.0' encoding='us-ascii'?><a>\xEF\xBF\xBD</a>"},
      {"an alias of ISO-8859-1", "<?xml version='1.0' encoding='latin1'?><a>\xE9</a>",
       "<?xml version='1.0' encoding='latin1'?><a>\xC3\xA9</a>"},
      {"an alias of windows-1252", "<?xml version='1.0' encoding='CP1252'?><a>\x80</a>",
       "<?xml version='1.0' encoding='CP1252'?><a>\xE2\x82\xAC</a>"},
      {"an alias of US-ASCII", "<?xml version='1.0' encoding='ascii'?><a>\xE9</a>",
       "<?xml version='1.0' encoding='ascii'?><a>\xEF\xBF\xBD</a>"},
      {"other declared names read as UTF-8", "<?xml version='1.0' encoding='Shift_JIS'?><a>\xC3\xA9\xFF</a>",
       "<?xml version='1.0' encoding='Shift_JIS'?><a>\xC3\xA9\xEF\xBF\xBD</a>"},
      {"a mark wins over the declaration", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>",
       "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>"},
      {"a declaration not at the start counts not", " <?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>",
       " <?xml version='1.0' encoding='ISO-8859-1'?><a>\xEF\xBF\xBD</a>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlSourceDecoder::decode(c.bytes), c.text) << c.what;
    EXPECT_EQ(XmlSourceDecoder::decode(std::string(c.bytes)), c.text) << c.what << " (moved in)";
  }
}

}  // namespace
