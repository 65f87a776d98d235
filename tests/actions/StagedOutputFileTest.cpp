// StagedOutputFileTest.cpp - an output appears whole on commit or not at all.
#include <gtest/gtest.h>

#include "actions/ExpectLintavoError.h"
#include "actions/StagedOutputFile.h"
#include "cli/ScratchFolder.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The earlier result that tests put in place first; reading it back unchanged proves that a failed
// or refused write never reached the output.
const std::string kPrevious = "previous result";

TEST(StagedOutputFile, CommitReplacesTheOutputAndLeavesNothingElse) {
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "over an earlier output" : "new output");
    ScratchFolder folder;
    if (existed) folder.write("out.json", kPrevious);
    {
      // The inner block ends the stage's life before the checks below it, so the folder listing
      // shows what is left after both the commit and the destructor.
      StagedOutputFile output(folder / "out.json");
      EXPECT_EQ(output.stagingPath().parent_path(), folder.path());
      // Searching backwards from position 0 can only match at the very start, so a result of 0
      // means the name begins with this prefix. What follows the prefix is left open.
      EXPECT_EQ(output.stagingPath().filename().string().rfind("out.json.tmp-", 0), 0u);
      output.write("{\"name\":");
      output.stream() << "\"new\"}";
      // Until the commit the output is as it was.
      EXPECT_EQ(fs::exists(folder / "out.json"), existed);
      output.commit();
    }
    EXPECT_EQ(folder.read("out.json"), "{\"name\":\"new\"}");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.json"});
  }
}

TEST(StagedOutputFile, WithoutCommitTheOutputStaysAsItWasAndTheTemporaryGoes) {
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "over an earlier output" : "new output");
    ScratchFolder folder;
    if (existed) folder.write("out.bpmn", kPrevious);
    try {
      StagedOutputFile output(folder / "out.bpmn");
      output.write(std::string(200000, 'x'));  // more than one buffer reaches the disk
      // Counts the temporary while it is in use: with an earlier output the folder holds two
      // names, without one only the temporary.
      EXPECT_EQ(folder.names().size(), existed ? 2u : 1u);
      // Leaving by exception runs the destructor during unwinding, before the handler, so the
      // checks after the catch see the folder already cleaned up.
      throw std::runtime_error("the conversion failed half way");
    } catch (const std::runtime_error&) {
    }
    if (existed) {
      EXPECT_EQ(folder.read("out.bpmn"), kPrevious);
    }
    EXPECT_EQ(folder.names(), existed ? std::vector<std::string>{"out.bpmn"} : std::vector<std::string>{});
  }
}

TEST(StagedOutputFile, TwoStagesForOneOutputDoNotShareATemporaryFile) {
  ScratchFolder folder;
  StagedOutputFile first(folder / "out.json");
  StagedOutputFile second(folder / "out.json");
  EXPECT_NE(first.stagingPath(), second.stagingPath());
  first.write("first");
  second.write("second");
  // Both stages are open at once. The first commit must leave the second's temporary alone, and
  // the later commit decides the final content.
  first.commit();
  second.commit();
  EXPECT_EQ(folder.read("out.json"), "second");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"out.json"});
}

TEST(StagedOutputFile, RefusesOutputsThatCannotBeReplacedBeforeWritingAnything) {
  ScratchFolder folder;
  fs::create_directory(folder / "taken");
  folder.write("locked.json", kPrevious);
  fs::permissions(folder / "locked.json", fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    // Begins with the quote that closes the path, because the full message is put together from
    // the path and this tail in the loop.
    fs::path output;
    std::string ending;
  } const cases[] = {
      {folder / "taken", "' is a folder"},
      {folder / "locked.json", "' is read-only"},
      {folder / "missing" / "out.json", "' cannot be created in its folder"},
  };
  // Taken after the setup, so a temporary left by a refused output would show up as an extra name.
  const std::vector<std::string> before = folder.names();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output.string());
    const std::string message = "Output file '" + c.output.string() + c.ending;
    // The lambda only constructs the stage, so the error has to come from the constructor and not
    // from a write or a commit.
    expectLintavoError([&] { StagedOutputFile output(c.output); }, "FileNotWritable", message);
    EXPECT_EQ(folder.names(), before);
  }
  EXPECT_EQ(folder.read("locked.json"), kPrevious);
}

TEST(StagedOutputFile, WritesThroughALinkAndKeepsTheFilePermissions) {
  ScratchFolder folder;
  fs::create_directory(folder / "models");
  folder.write("models/real.json", kPrevious);
  // This is mode 0640. It differs from the 0644 a new file gets under the common umask 022, so a
  // replacement created with default permissions would be noticed there.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(folder / "models/real.json", mode);
  // A relative link target is resolved from the link's own folder, so this leads to
  // models/real.json inside the scratch folder.
  fs::create_symlink("models/real.json", folder / "link.json");
  {
    StagedOutputFile output(folder / "link.json");
    output.write("new");
    output.commit();
  }
  EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
  EXPECT_EQ(folder.read("models/real.json"), "new");
  EXPECT_EQ(fs::status(folder / "models/real.json").permissions(), mode);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"link.json", "models"}));
}

TEST(StagedOutputFile, WritesADeviceDirectlyInsteadOfReplacingIt) {
  const fs::path device = "/dev/null";
  ASSERT_TRUE(fs::is_character_file(device));
  {
    StagedOutputFile output(device);
    // An empty path means that no temporary is used. Moving a finished file over the device would
    // put a regular file in its place.
    EXPECT_TRUE(output.stagingPath().empty());
    output.write("discarded");
    output.commit();
  }
  EXPECT_TRUE(fs::is_character_file(device));
}

// A file size limit makes writes fail the way a full disk does.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The signal is ignored before the limit drops, since its default action ends the process.
    // Once ignored, a write past the limit just returns an error.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // Undone in reverse order: the limit goes back first, so no write can meet the low limit with
    // the earlier signal handling active.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST(StagedOutputFile, AFullDiskFailsTheCommitAndKeepsTheEarlierOutput) {
  struct Case {
    std::string name;
    std::size_t bytes;  // fits in the buffer or spills over it
  } const cases[] = {{"failing on close", 100}, {"failing while writing", 300000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    folder.write("out.json", kPrevious);
    // Declared outside the limit's block, so the stage is still alive when the folder is checked.
    // The failed commit itself must therefore have removed the temporary, not the destructor.
    StagedOutputFile output(folder / "out.json");
    {
      const FileSizeLimit limit(10);
      // Both sizes exceed the limit of 10 bytes, but no error is expected here: a failure during
      // the write has to be remembered and reported by the commit.
      output.write(std::string(c.bytes, 'x'));
      expectLintavoError([&] { output.commit(); }, "WriteError",
                         "Output file '" + (folder / "out.json").string() +
                             "' could not be written (the disk may be full)");
    }
    EXPECT_EQ(folder.read("out.json"), kPrevious);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out.json"});
  }
}

}  // namespace
