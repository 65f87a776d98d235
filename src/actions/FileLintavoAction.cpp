// FileLintavoAction.cpp - takes the two file paths from the arguments.
#include "actions/FileLintavoAction.h"

#include <utility>

#include "data/JSONProcess.h"
#include "errors/LintavoError.h"

namespace {

// Never destroyed: the model it holds at exit goes with the process.
JSONProcess* keptModel = nullptr;

}  // namespace

void FileLintavoAction::keepUntilExit(std::unique_ptr<JSONProcess> model) {
  delete std::exchange(keptModel, model.release());
}

void FileLintavoAction::prepare(std::span<const std::string> args) {
  if (args.size() < 3) {
    throw LintavoError("IndexOutOfRange", "Expected an input and an output path after the command, got " +
                                              std::to_string(args.empty() ? 0 : args.size() - 1) + "; " +
                                              std::string(kUsage));
  }
  inputFile = pathFromArgument(args[1]);
  outputFile = pathFromArgument(args[2]);
}

std::filesystem::path FileLintavoAction::pathFromArgument(const std::string& argument) {
#ifdef _WIN32
  // Narrow text would be read in the system's code page there.
  return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
  return std::filesystem::path(argument);
#endif
}
