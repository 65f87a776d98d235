// FailureReportTest.cpp - the report line names the kind of every failure.
#include <gtest/gtest.h>

#include "errors/FailureReport.h"
#include "errors/LintavoError.h"

#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// Turns captured exceptions into one line of program name, kind and message, and checks the kind
// for standard, own and foreign types. std::out_of_range and std::invalid_argument derive from
// std::logic_error, so they must be recognised before it. A null pointer and a thrown int still
// give a line.
TEST(FailureReport, NamesTheKindOfEachFailure) {
  struct Case {
    std::exception_ptr failure;
    std::string line;
  } const cases[] = {
      {std::make_exception_ptr(LintavoError("JsonParseError", "line 1, column 2: unexpected end")),
       "lintavo-bpmn: JsonParseError: line 1, column 2: unexpected end"},
      {std::make_exception_ptr(std::out_of_range("index 2")), "lintavo-bpmn: IndexOutOfRange: index 2"},
      {std::make_exception_ptr(std::invalid_argument("stoi")), "lintavo-bpmn: InvalidArgument: stoi"},
      {std::make_exception_ptr(std::logic_error("broken")), "lintavo-bpmn: LogicError: broken"},
      {std::make_exception_ptr(std::runtime_error("late")), "lintavo-bpmn: RuntimeError: late"},
      {std::make_exception_ptr(std::bad_alloc()), "lintavo-bpmn: OutOfMemory: std::bad_alloc"},
      {std::make_exception_ptr(42), "lintavo-bpmn: UnknownFailure: a failure of unknown type"},
      {nullptr, "lintavo-bpmn: UnknownFailure: no failure was recorded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FailureReport::describe(c.failure), c.line);
  }
}

// std::filesystem::filesystem_error is also a std::system_error and a std::runtime_error, so it
// must be matched before those bases to keep its own kind. The message is searched for a path
// alone because its full wording depends on the standard library.
TEST(FailureReport, KeepsTheSystemReasonOfFileFailures) {
  const auto failure = std::make_exception_ptr(std::filesystem::filesystem_error(
      "cannot rename", "a.tmp", "a.json", std::make_error_code(std::errc::no_space_on_device)));
  EXPECT_EQ(FailureReport::kindOf(failure), "FileSystemError");
  EXPECT_NE(FailureReport::describe(failure).find("a.json"), std::string::npos);
}

TEST(FailureReport, WritesOneLine) {
  std::ostringstream out;
  FailureReport::write(out, std::make_exception_ptr(LintavoError("IllegalArgument", "Unexpected value: Import")));
  // The line break comes from write; describe returns the line without one.
  EXPECT_EQ(out.str(), "lintavo-bpmn: IllegalArgument: Unexpected value: Import\n");
}

}  // namespace
