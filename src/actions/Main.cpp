// Main.cpp - selects the conversion by its exact command word and runs it once.
#include "actions/Main.h"

#include "actions/ExportLintavoAction.h"
#include "actions/ImportLintavoAction.h"
#include "errors/LintavoError.h"

// Turns an argument list into one finished conversion: args[0] picks the action, which then gets
// the whole list. Nothing is caught here, so 0 means that neither step threw.
int Main::main(std::span<const std::string> args) {
  // Must come first, since reading args[0] of an empty span is undefined.
  if (args.empty()) throw LintavoError("IndexOutOfRange", "No command given; " + std::string(LintavoAction::kUsage));
  const std::unique_ptr<LintavoAction> action = createAction(args[0]);
  action->prepare(args);
  action->spawn();
  return 0;
}

std::unique_ptr<LintavoAction> Main::createAction(const std::string& command) {
  if (command == "export") return std::make_unique<ExportLintavoAction>();
  if (command == "import") return std::make_unique<ImportLintavoAction>();
  throw LintavoError("IllegalArgument", "Unexpected value: " + command);
}
