// ConversionFilesTest.cpp - whole-file reads and the first bad UTF-8 byte.
#include <gtest/gtest.h>

#include "actions/ConversionFiles.h"
#include "actions/ExpectLintavoError.h"
#include "cli/ScratchFolder.h"

#include <string>

namespace {

TEST(ConversionFiles, ReadsEveryByteUnchanged) {
  ScratchFolder folder;
  std::string bytes("\xEF\xBB\xBF<a>\r\n\0\xFF", 9);
  bytes += std::string(100000, 'z');  // beyond one read buffer
  for (const std::string& content : {std::string(), bytes}) {
    SCOPED_TRACE(content.size());
    EXPECT_EQ(ConversionFiles::readAll(folder.write("in", content)), content);
  }
}

// Files that tell no size, as the system's own status files, are read to
// their end all the same.
TEST(ConversionFiles, ReadsAFileThatTellsNoSize) {
  const std::filesystem::path status = "/proc/self/status";
  std::error_code error;
  if (std::filesystem::file_size(status, error) != 0 || error) GTEST_SKIP() << "no size-less file here";
  const std::string text = ConversionFiles::readAll(status);
  EXPECT_EQ(text.rfind("Name:", 0), 0u);
  EXPECT_NE(text.find("\nPid:"), std::string::npos);
}

TEST(ConversionFiles, TellsAMissingFileFromAFolder) {
  ScratchFolder folder;
  std::filesystem::create_directory(folder / "sub");
  expectLintavoError([&] { ConversionFiles::readAll(folder / "none.bpmn"); }, "FileNotFound",
                     "Input file '" + (folder / "none.bpmn").string() + "' does not exist");
  expectLintavoError([&] { ConversionFiles::readAll(folder / "sub"); }, "FileNotReadable",
                     "Input file '" + (folder / "sub").string() + "' is a folder");
}

TEST(ConversionFiles, FindsWhereTheFirstInvalidSequenceStarts) {
  struct Case {
    std::string text;
    std::optional<std::size_t> offset;
  } const cases[] = {
      {"", std::nullopt},
      {"{\"name\":\"Caf\xC3\xA9 \xF0\x9F\x98\x80\"}", std::nullopt},
      {"Caf\xE9", 3},
      {"ab\xC3", 2},                       // cut short at the end
      {"\xC3\xA9\xED\xA0\x80", 2},         // an encoded surrogate half
      {"a\xC0\xAF", 1},                    // overlong
      {"\xC3\xA9\xC3\xA9\xFF\xFF", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConversionFiles::firstInvalidUtf8(c.text), c.offset);
  }
}

}  // namespace
