// FileLintavoAction.cpp - takes the two file paths from the arguments.
#include "actions/FileLintavoAction.h"

#include "errors/LintavoError.h"

void FileLintavoAction::prepare(std::span<const std::string> args) {
  if (args.size() < 3) {
    throw LintavoError("IndexOutOfRange", "Expected an input and an output path after the command, got " +
                                              std::to_string(args.empty() ? 0 : args.size() - 1) + "; " +
                                              std::string(kUsage));
  }
  inputFile = std::filesystem::path(args[1]);
  outputFile = std::filesystem::path(args[2]);
}
