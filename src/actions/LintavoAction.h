// LintavoAction.h - the interface of the two conversion actions.
#pragma once

#include "errors/ExceptionHandler.h"

#include <exception>
#include <span>
#include <string>
#include <string_view>

// One conversion of the command line: prepared once with the whole argument
// list (the command word first), then spawned once.
class LintavoAction {
public:
  static constexpr std::string_view kUsage = "usage: lintavo-bpmn import|export INPUT OUTPUT";

  // The import's failure sink on the command line: a failure handed in ends
  // the import with that same failure, so the report names its real cause.
  class ExecutableExceptionHandler : public ExceptionHandler {
  public:
    void notice(const std::string& message) override;
    [[noreturn]] void logException(std::exception_ptr failure) override;
  };

  virtual ~LintavoAction();

  // Fails before it keeps anything when the file paths are missing.
  virtual void prepare(std::span<const std::string> args) = 0;
  virtual void spawn() = 0;
};
