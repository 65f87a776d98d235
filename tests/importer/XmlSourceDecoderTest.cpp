// XmlSourceDecoderTest.cpp - byte-order marks, declared encodings and repair of the input bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "importer/XmlSourceDecoder.h"

namespace {

// Feeds one table of input bytes and expected UTF-8 text through both entry points of the decoder:
// decode, which takes the whole input, and decodePieces, which pulls bytes from a source callback
// and pushes text to a sink. Sharing the table forces both to agree at several piece sizes. The
// rows fix the order of precedence: a byte-order mark beats the declared encoding, and an unknown
// declared name is read as UTF-8. Bytes that cannot be decoded become U+FFFD instead of ending the
// decoding. The last test checks that a sink can end the reading early.
std::string utf16(const std::u16string& text, bool littleEndian) {
  // The mark is U+FEFF in the chosen byte order. Rows for input without a mark remove these two
  // bytes with substr(2).
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    // U+20AC splits into high 0x20 and low 0xAC, written AC 20 in little endian. Units are written
    // unchecked, so a lone surrogate can be built too.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}

// The expected text keeps the XML declaration word for word, even where it names an encoding the
// decoded text no longer has.
struct Case {
  const char* what;
  std::string bytes, text;
};

std::vector<Case> decodingCases() {
  // Broken UTF-8 has two repairs: a sequence cut short, such as E2 82 before "<", becomes one
  // U+FFFD, while overlong, surrogate and too large forms give one per byte, so C0 AF becomes two.
  // When adding rows, note that a hex escape swallows all hex digits behind it; split the literal
  // if such a character follows.
  return {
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
      {"characters of two, three and four bytes", "<a b='\xC3\xA9\xE2\x82\xAC'>\xF0\x9F\x98\x80\xC3\xA9</a>",
       "<a b='\xC3\xA9\xE2\x82\xAC'>\xF0\x9F\x98\x80\xC3\xA9</a>"},
      {"cut, overlong, surrogate and too large sequences",
       "<a>\xE2\x82<\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80\xBF\xF0\x9F\x98</a>\xF0\x9F",
       "<a>\xEF\xBF\xBD<\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD</a>\xEF\xBF\xBD"},
      {"a four-byte character ends the input", "<a/>\xF0\x9F\x98\x80", "<a/>\xF0\x9F\x98\x80"},
      {"an unclosed declaration is searched to the end",
       "<?xml version='1.0' <a>x</a> encoding='ISO-8859-1' \xE9", "<?xml version='1.0' <a>x</a> encoding='ISO-8859-1' \xC3\xA9"},
      {"UTF-16 surrogate pairs", utf16(u"<a>\U0001F600x\U00010000</a>", true),
       "<a>\xF0\x9F\x98\x80x\xF0\x90\x80\x80</a>"},
      {"UTF-16 big endian pair after a lone high half",
       utf16(std::u16string(u"<a>") + char16_t(0xD83D) + u"\U0001F600</a>", false),
       "<a>\xEF\xBF\xBD\xF0\x9F\x98\x80</a>"},
      {"a short input", "<a", "<a"},
      {"an empty input", "", ""},
  };
}

TEST(XmlSourceDecoderTest, DecodesByMarkOrDeclarationAndRepairsTheRest) {
  for (const Case& c : decodingCases()) {
    EXPECT_EQ(XmlSourceDecoder::decode(c.bytes), c.text) << c.what;
    // The first call passes a const string that must stay intact for the later loops; this one
    // passes a temporary, and both must give the same text.
    EXPECT_EQ(XmlSourceDecoder::decode(std::string(c.bytes)), c.text) << c.what << " (moved in)";
  }
}

// Hands out the bytes from `offset` on, as much as each read asks for.
XmlSourceDecoder::ByteSource byteSource(const std::string& bytes, std::size_t& offset) {
  // Both captures are references, so the string and the offset must outlive the returned source.
  // Callers can read the offset to see how far reading got.
  return [&bytes, &offset](char* buffer, std::size_t capacity) {
    // At the end of the input this is 0, which tells the decoder that nothing is left. The offset
    // never passes the size, so the subtraction cannot wrap.
    const std::size_t length = std::min(capacity, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, length);
    offset += length;
    return length;
  };
}

// Reading the bytes a few at a time must give exactly the text of the whole:
// sequences and marks cut by a piece boundary decode as if whole.
TEST(XmlSourceDecoderTest, PiecesOfAnySizeDecodeAsTheWhole) {
  for (const Case& c : decodingCases()) {
    // The small sizes move the boundary through every place inside a mark, a four-byte character
    // and a surrogate pair; with 1, a UTF-8 mark arrives over three reads. The size 64 takes the
    // shorter inputs in one read.
    for (const std::size_t pieceSize : {1, 2, 3, 4, 5, 7, 64}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(pieceSize));
      // Starts at 0 for each run, because the source advances it.
      std::size_t offset = 0;
      const XmlSourceDecoder::ByteSource bytes = byteSource(c.bytes, offset);
      const auto source = [&](char* buffer, std::size_t capacity) {
        // The decoder must not ask for more than the piece size it was given.
        EXPECT_LE(capacity, pieceSize);
        return bytes(buffer, capacity);
      };
      std::string text;
      int lastMarks = 0;
      XmlSourceDecoder::decodePieces(source, pieceSize, [&](std::string_view piece, bool last) {
        // The last flag must come exactly once and on the final call, even for an empty input, so
        // a consumer can rely on it to finish.
        EXPECT_EQ(lastMarks, 0) << "a piece after the last";
        text += piece;
        lastMarks += last ? 1 : 0;
        return true;
      });
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(lastMarks, 1);
      EXPECT_EQ(text, XmlSourceDecoder::decode(c.bytes));
    }
  }
}

TEST(XmlSourceDecoderTest, ReadingStopsWhenTheSinkWantsNoMore) {
  const std::string bytes = "<a>" + std::string(100, 'x') + "</a>";
  std::size_t offset = 0;
  int pieces = 0;
  // The sink accepts the first piece (1 < 2) and refuses the second (2 < 2 is false), so exactly
  // two calls are expected.
  XmlSourceDecoder::decodePieces(byteSource(bytes, offset), 10,
                                 [&](std::string_view, bool) { return ++pieces < 2; });
  EXPECT_EQ(pieces, 2);
  // The input has 107 bytes and is read 10 at a time; bytes left over prove that the source is no
  // longer read, not merely that the sink is no longer called.
  EXPECT_LT(offset, bytes.size());
}

}  // namespace
