// BPMNImporterTest.cpp - the import entry from raw bytes to the generated model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNUtils.h"
#include "ImportTestSupport.h"

namespace {

using namespace importtest;

// Imports through the stream overload. The test of the byte overload below takes its result as the
// reference.
std::unique_ptr<JSONProcess> importText(const std::string& document) {
  RefusingHandler handler;
  std::istringstream stream(document, std::ios::binary);
  return BPMNImporter::importProcess(stream, handler);
}

TEST(BPMNImporterTest, ImportsTheParsedTreeAsAModel) {
  const std::unique_ptr<JSONProcess> model = importText(readFixture("repairs-and-cuts.bpmn"));
  ASSERT_NE(model, nullptr);
  // Without this flag a model that lacks the element would pass, because the name check inside the
  // loop would never run.
  bool found = false;
  for (const auto& element : *model->elements) {
    if (element->id == "Mojibake") {
      found = true;
      EXPECT_EQ(element->name, "Avalia\xC3\xA7\xC3\xA3o");
    }
  }
  EXPECT_TRUE(found);
}

// The bytes of a whole file, handed over, give what their stream gives:
// decoding, repairs and failures included.
TEST(BPMNImporterTest, BytesImportAsTheirStreamDoes) {
  // The single byte E9 is é in Latin-1. The text is not imported as it stands but only serves as
  // the source for the UTF-16 row.
  const std::string latin = "<definitions><process id=\"P\"><task id=\"T\" name=\"\xE9\"/></process></definitions>";
  // FF FE marks little-endian UTF-16. Each byte is followed by a zero byte, so E9 becomes E9 00,
  // which is U+00E9; this works because Latin-1 codes equal their Unicode code points.
  std::string utf16 = "\xFF\xFE";
  for (char c : latin) {
    utf16 += c;
    utf16 += '\0';
  }
  const struct {
    const char* description;
    std::string document;
  } rows[] = {
      {"repairs and cuts", readFixture("repairs-and-cuts.bpmn")},
      {"pools and lanes", readFixture("collaboration-and-lanes.bpmn")},
      {"diagram interchange", readFixture("diagram-interchange.bpmn")},
      {"UTF-16 with a byte-order mark", utf16},
      {"bytes that are no UTF-8",
       "<definitions><process id=\"P\"><task id=\"T\" name=\"a\xFF\"/></process></definitions>"},
  };
  // Both models are compared as written JSON, so a difference in anything the mapper writes fails
  // the row.
  const JsonMapper mapper = BPMNUtils::getJsonMapper("en-US");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.description);
    RefusingHandler handler;
    // Hands over a copy, since the same row is needed again for the stream import.
    const std::unique_ptr<JSONProcess> fromBytes = BPMNImporter::importProcess(std::string(row.document), handler);
    const std::unique_ptr<JSONProcess> fromStream = importText(row.document);
    ASSERT_NE(fromBytes, nullptr);
    ASSERT_NE(fromStream, nullptr);
    EXPECT_EQ(mapper.write(*fromBytes), mapper.write(*fromStream));
  }
  RefusingHandler handler;
  // The next test expects the same error type for this fixture read from a stream.
  EXPECT_THROW(BPMNImporter::importProcess(readFixture("unclosed-process.bpmn"), handler), LintavoError);
}

TEST(BPMNImporterTest, ParseFailuresEndTheImportBeforeGeneration) {
  EXPECT_THROW(importText(readFixture("unclosed-process.bpmn")), LintavoError);
  // Caught by hand because the message is compared too. An exception of another type would leave
  // the test and fail it.
  try {
    importText(readFixture("not-bpmn-root.bpmn"));
    FAIL() << "imported a document that is no BPMN";
  } catch (const LintavoError& failure) {
    EXPECT_STREQ(failure.what(), "Unimplemented method 'logException'");
  }
}

}  // namespace
