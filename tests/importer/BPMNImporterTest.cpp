// BPMNImporterTest.cpp - the import entry from raw bytes to the generated model.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data/JSONElement.h"
#include "data/JSONProcess.h"
#include "importer/BPMNImporter.h"
#include "ImportTestSupport.h"

namespace {

using namespace importtest;

std::unique_ptr<JSONProcess> importText(const std::string& document) {
  RefusingHandler handler;
  std::istringstream stream(document, std::ios::binary);
  return BPMNImporter::importProcess(stream, handler);
}

TEST(BPMNImporterTest, ImportsTheParsedTreeAsAModel) {
  const std::unique_ptr<JSONProcess> model = importText(readFixture("repairs-and-cuts.bpmn"));
  ASSERT_NE(model, nullptr);
  bool found = false;
  for (const auto& element : *model->elements) {
    if (element->id == "Mojibake") {
      found = true;
      EXPECT_EQ(element->name, "Avalia\xC3\xA7\xC3\xA3o");
    }
  }
  EXPECT_TRUE(found);
}

TEST(BPMNImporterTest, ParseFailuresEndTheImportBeforeGeneration) {
  EXPECT_THROW(importText(readFixture("unclosed-process.bpmn")), LintavoError);
  try {
    importText(readFixture("not-bpmn-root.bpmn"));
    FAIL() << "imported a document that is no BPMN";
  } catch (const LintavoError& failure) {
    EXPECT_STREQ(failure.what(), "Unimplemented method 'logException'");
  }
}

}  // namespace
