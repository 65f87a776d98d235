// BPMNImporterTextTest.cpp - the name rule, text repair, cuts and tag stripping.
#include <gtest/gtest.h>

#include <string>

#include "errors/LintavoError.h"
#include "importer/BPMNImporter.h"
#include "util/Utf8.h"

namespace {

// Checks the static text helpers of BPMNImporter: reducing qualified names, undoing doubly encoded
// UTF-8, converting and detecting charsets, cutting task names and removing tags. Most tests walk
// a table of inputs and expected bytes in one loop and stream a label, so a failing row names
// itself. The tests share no state and can run in any order. Long inputs of multi-byte characters
// come from repeat, because the fill constructor of std::string can only repeat a single char.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(BPMNImporterTextTest, NameRuleDropsThePrefixButKeepsTheMakersNames) {
  struct Case {
    std::string raw, name;
  } const cases[] = {
      {"task", "task"},
      {"bpmn:task", "task"},
      {"a:b:c", "b"},
      {":task", "task"},
      {"a::b", ""},
      {"a:b:", "b"},
      {"morvanta:Image", "morvanta:Image"},
      {"morvanta:", "morvanta:"},
      {"MORVANTA:Text", "Text"},  // the maker's prefix is matched exactly
      {"morvanta::", "morvanta::"},
      {"morvantas:Text", "Text"},
      {"x:morvanta:Image", "morvanta"},
      {"a::b:", ""},
      {"a:::b", ""},
  };
  // Expected is the second colon-separated part after trailing empty parts are dropped: "a::b"
  // splits into "a", "" and "b" and gives "", while "a:b:" gives "b". A name without a colon stays
  // whole.
  for (const Case& c : cases) EXPECT_EQ(BPMNImporter::elementName(c.raw), c.name) << c.raw;

  // Once trailing empty parts are dropped, none of these has a second part left, so there is no
  // name to return; "a::b" above still has one, though empty.
  for (const std::string raw : {"a:", ":", "a:::", "::", "a::", "bpmn:::"}) {
    EXPECT_THROW(BPMNImporter::elementName(raw), LintavoError) << raw;
  }
}

TEST(BPMNImporterTextTest, RepairsUtf8ReadOneBytePerCharacter) {
  struct Case {
    const char* what;
    Text in;
    std::string out;
  } const cases[] = {
      {"two characters that are UTF-8 bytes", std::string("\xC3\x83\xC2\xA7"), "\xC3\xA7"},
      {"mixed mojibake and ASCII", std::string("Avalia\xC3\x83\xC2\xA7\xC3\x83\xC2\xA3o"), "Avalia\xC3\xA7\xC3\xA3o"},
      {"a lone Latin-1 character", std::string("\xC3\xA7"), "\xC3\xA7"},
      {"Latin-1 letters that are no UTF-8", std::string("a\xC3\xA7\xC3\xA3o"), "a\xC3\xA7\xC3\xA3o"},
      {"a character beyond U+00FF", std::string("5 \xE2\x82\xAC"), "5 \xE2\x82\xAC"},
      {"beyond U+00FF next to mojibake", std::string("\xC3\x83\xC2\xA7\xE2\x82\xAC"), "\xC3\x83\xC2\xA7\xE2\x82\xAC"},
      {"plain ASCII", std::string("Check order"), "Check order"},
      {"absent", std::nullopt, ""},
  };
  // The first row holds U+00C3 U+00A7; taken as the bytes C3 A7 they are valid UTF-8 for U+00E7. A
  // lone U+00E7 would be the byte E7, which is not, so it stays. One character beyond U+00FF
  // leaves the whole text unrepaired.
  for (const Case& c : cases) EXPECT_EQ(BPMNImporter::toUTF8(c.in), c.out) << c.what;
}

TEST(BPMNImporterTextTest, CharsetConversionsMarkWhatTheyCannotCarry) {
  // The text is encoded in the second argument's charset and the bytes are then read in the
  // third's. ISO-8859-1 has no euro sign, hence the question mark.
  EXPECT_EQ(BPMNImporter::convert("a\xE2\x82\xAC", "ISO-8859-1", "UTF-8"), "a?");
  EXPECT_EQ(BPMNImporter::convert("\xC3\xA9", "ISO-8859-1", "UTF-8"), "\xEF\xBF\xBD");  // lone 0xE9 byte
  EXPECT_EQ(BPMNImporter::convert("\xC3\xA9", "UTF-8", "ISO-8859-1"), "\xC3\x83\xC2\xA9");
  EXPECT_EQ(BPMNImporter::charset("\xC3\x83\xC2\xA9", {"ISO-8859-1", "UTF-8"}), "ISO-8859-1");
  EXPECT_EQ(BPMNImporter::charset("\xC3\xA9", {"ISO-8859-1", "UTF-8"}), "UTF-8");
  EXPECT_EQ(BPMNImporter::charset("\xC3\xA9", {"ISO-8859-1"}), "UTF-8");  // none matched
}

TEST(BPMNImporterTextTest, NameCutCountsUtf16UnitsAndNeverSplitsAPair) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    const char* what;
    std::string in, out;
  } const cases[] = {
      {"80 units stay", std::string(80, 'a'), std::string(80, 'a')},
      {"81 units are cut to 80", std::string(81, 'a'), std::string(80, 'a')},
      {"two-byte letters count one unit", repeat("\xC3\xA9", 81), repeat("\xC3\xA9", 80)},
      {"a pair across the cut goes whole", std::string(79, 'a') + emoji + "b", std::string(79, 'a')},
      {"a pair ending at the cut stays", std::string(78, 'a') + emoji + "b", std::string(78, 'a') + emoji},
  };
  for (const Case& c : cases) {
    // The limit is 80 units. With 79 letters the emoji takes units 80 and 81, so it is dropped
    // whole and 79 units remain.
    const std::string cut = BPMNImporter::limitTaskName(c.in);
    EXPECT_EQ(cut, c.out) << c.what;
    EXPECT_TRUE(Utf8::isValid(cut)) << c.what;
  }
}

TEST(BPMNImporterTextTest, StripsEveryTagThatClosesOnItsLine) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"<p>Check <b>all</b> items</p>", "Check all items"},
      {"a < b and c > d", "a  d"},  // the pattern knows no markup, only "<...>"
      {"<p\n>kept</p>", "<p\n>kept"},
      {"<p\r>kept", "<p\r>kept"},
      {"<p\xE2\x80\xA8>kept", "<p\xE2\x80\xA8>kept"},
      {"<<<no close", "<<<no close"},
      {"<<a>>", ">"},
      {"<>", ""},
      {"line one<br/>\nline <i>two</i>", "line one\nline two"},
  };
  // A match runs from the first "<" to the nearest ">" on the same line, so "<<a>>" loses "<<a>"
  // and keeps the last ">". U+2028 ends a line just as \n and \r do.
  for (const Case& c : cases) EXPECT_EQ(BPMNImporter::stripTags(c.in), c.out) << c.in;
}

}  // namespace
