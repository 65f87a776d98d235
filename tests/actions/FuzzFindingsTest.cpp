// FuzzFindingsTest.cpp - the inputs the fuzzers found or kept, run through the fuzzing targets' own steps.
#include <gtest/gtest.h>

#include "FuzzSteps.h"
#include "actions/ConversionFiles.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kFindings = std::filesystem::path(LINTAVO_FIXTURES) / "fuzz";

FuzzSteps::Outcome runStep(const std::filesystem::path& file) {
  const std::string bytes = ConversionFiles::readAll(file);
  if (file.extension() == ".json") return FuzzSteps::exportModel(bytes);
  return FuzzSteps::importDocument(bytes);
}

// A crash, a sanitizer report or a hang ends the test binary itself; what is
// left to check here is that nothing but a LintavoError escapes and that
// every model the import writes reads back and exports.
TEST(FuzzFindings, EveryInputConvertsOrFailsCleanly) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kFindings)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string extension = file.extension().string();
    ASSERT_TRUE(extension == ".bpmn" || extension == ".json") << "no target reads this kind of file";
    EXPECT_NO_THROW(runStep(file));
  }
}

// The inputs at a limit must get past it and those beyond it must be
// refused, so each one keeps exercising the road it was kept for.
TEST(FuzzFindings, InputsAtALimitConvertAndThoseBeyondAreRefused) {
  using Outcome = FuzzSteps::Outcome;
  struct Case {
    const char* file;
    Outcome outcome;
  } const cases[] = {
      {"subprocesses-nested-to-the-model-depth.bpmn", Outcome::Converted},
      {"subprocesses-nested-past-the-model-depth.bpmn", Outcome::Refused},
      {"numbers-past-the-32-bit-limits.bpmn", Outcome::Converted},
      {"utf16-document-with-surrogates.bpmn", Outcome::Converted},
      {"latin1-declared-with-mixed-bytes.bpmn", Outcome::Converted},
      {"numbers-at-the-32-bit-limits.json", Outcome::Converted},
      {"escapes-and-lone-surrogates.json", Outcome::Converted},
      {"child-models-nested-past-the-depth.json", Outcome::Refused},
      {"arrays-nested-very-deep.json", Outcome::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(runStep(kFindings / c.file), c.outcome);
  }
}

}  // namespace
