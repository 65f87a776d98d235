// FailureReport.h - the one line on standard error that ends a failed run.
#pragma once

#include <exception>
#include <iosfwd>
#include <string>

// Turns whatever failure left the run into "lintavo-bpmn: <kind>: <message>".
class FailureReport {
public:
  FailureReport() = delete;

  static constexpr const char* kProgramName = "lintavo-bpmn";

  // The kind of a failure: LintavoError::kind(), a name for a standard
  // exception type, or "UnknownFailure" for anything else that was thrown.
  static std::string kindOf(std::exception_ptr failure);
  // The report line without its line end.
  static std::string describe(std::exception_ptr failure);
  // Writes the report and a line end. Never throws: a failure while
  // describing the failure still leaves a report.
  static void write(std::ostream& out, std::exception_ptr failure) noexcept;
};
