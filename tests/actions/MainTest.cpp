// MainTest.cpp - command selection, argument taking and the import's failure sink.
#include <gtest/gtest.h>

#include "actions/ExpectLintavoError.h"
#include "actions/ExportLintavoAction.h"
#include "actions/ImportLintavoAction.h"
#include "actions/Main.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The tests below build whole expected messages from this text, so a change to the usage wording
// has to be made here too.
const std::string kUsage = "usage: lintavo-bpmn import|export INPUT OUTPUT";

TEST(MainSelection, OnlyTheExactLowerCaseWordsNameAnAction) {
  EXPECT_NE(dynamic_cast<ImportLintavoAction*>(Main::createAction("import").get()), nullptr);
  EXPECT_NE(dynamic_cast<ExportLintavoAction*>(Main::createAction("export").get()), nullptr);
  // The words vary the case, add blanks or a newline, lengthen a valid word or cut it short;
  // folding case, trimming or matching prefixes in createAction would let one of them through.
  for (const std::string word : {"Import", "EXPORT", " import", "import ", "", "imports", "exp", "import\n"}) {
    SCOPED_TRACE("[" + word + "]");
    expectLintavoError([&] { Main::createAction(word); }, "IllegalArgument", "Unexpected value: " + word);
  }
}

TEST(MainSelection, FailsWithoutArgumentsAndBeforeSpawningWithTooFew) {
  expectLintavoError([] { Main::main({}); }, "IndexOutOfRange", "No command given; " + kUsage);
  // No file of these names exists: a spawn would fail with another kind.
  for (const auto& args : {std::vector<std::string>{"import", "no-such.bpmn"}, std::vector<std::string>{"export"}}) {
    // The trace shows 2 for the import list and 1 for the export list, which tells the two apart
    // in a failure.
    SCOPED_TRACE(args.size());
    expectLintavoError([&] { Main::main(args); }, "IndexOutOfRange");
  }
}

TEST(LintavoActionPrepare, KeepsTheTwoPathsUnchangedAndIgnoresTheRest) {
  struct Case {
    std::vector<std::string> args;
    std::string input, output;
  } const cases[] = {
      {{"import", "in.bpmn", "out.json"}, "in.bpmn", "out.json"},
      {{"export", "../models/a b.json", "./out dir/x.bpmn", "extra", "more"}, "../models/a b.json",
       "./out dir/x.bpmn"},
      {{"import", "", ""}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ImportLintavoAction importAction;
    ExportLintavoAction exportAction;
    // The casts give both pointers one type, which the braced list needs, and make prepare run
    // through the base class for either action.
    for (FileLintavoAction* action : {static_cast<FileLintavoAction*>(&importAction),
                                      static_cast<FileLintavoAction*>(&exportAction)}) {
      action->prepare(c.args);
      // Paths compare by their elements without touching the disk, so resolving ".." or dropping
      // the leading "." in prepare would fail here.
      EXPECT_EQ(action->inputFile, std::filesystem::path(c.input));
      EXPECT_EQ(action->outputFile, std::filesystem::path(c.output));
    }
  }
}

TEST(LintavoActionPrepare, KeepsNothingWhenAPathIsMissing) {
  ExportLintavoAction action;
  const std::vector<std::string> args{"export", "in.json"};
  // The count leaves out the command word: two arguments, of which one is a path, give "got 1".
  expectLintavoError([&] { action.prepare(args); }, "IndexOutOfRange",
                     "Expected an input and an output path after the command, got 1; " + kUsage);
  // An input path stored before the count is checked would leave "in.json" behind here.
  EXPECT_TRUE(action.inputFile.empty());
  EXPECT_TRUE(action.outputFile.empty());
}

TEST(ExecutableExceptionHandler, RethrowsTheFailureItIsHandedSoTheReportNamesTheCause) {
  LintavoAction::ExecutableExceptionHandler handler;
  EXPECT_NO_THROW(handler.notice("a notice is not a failure"));
  expectLintavoError(
      [&] {
        handler.logException(
            std::make_exception_ptr(LintavoError("NoBPMNDocument", "Content does not correspond to a BPMN document")));
      },
      "NoBPMNDocument", "Content does not correspond to a BPMN document");
  // Not only the converter's own type: a standard failure keeps its type.
  EXPECT_THROW(handler.logException(std::make_exception_ptr(std::out_of_range("index 3"))), std::out_of_range);
  // Rethrowing a null exception_ptr is undefined, so the handler has to test for it first and
  // raise an error of its own.
  expectLintavoError([&] { handler.logException(nullptr); }, "ImportError");
}

}  // namespace
