// LintavoAction.cpp - the command line's failure sink and the vtable anchor.
#include "actions/LintavoAction.h"

#include "errors/LintavoError.h"

LintavoAction::~LintavoAction() = default;

void LintavoAction::ExecutableExceptionHandler::notice(const std::string&) {}

void LintavoAction::ExecutableExceptionHandler::logException(std::exception_ptr failure) {
  if (failure) std::rethrow_exception(failure);
  throw LintavoError("ImportError", "The import reported a failure without a cause");
}
