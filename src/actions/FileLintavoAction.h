// FileLintavoAction.h - what both conversions share: one input, one output.
#pragma once

#include "actions/LintavoAction.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>

class JSONProcess;

// Takes the second argument as the input path and the third as the output
// path, unchanged; a relative path is resolved when the file is opened.
class FileLintavoAction : public LintavoAction {
public:
  // Needs at least three arguments; any after the third are ignored.
  void prepare(std::span<const std::string> args) override;
  // A path from an argument, which is UTF-8 text on every platform.
  static std::filesystem::path pathFromArgument(const std::string& argument);

  std::filesystem::path inputFile;
  std::filesystem::path outputFile;

protected:
  // Keeps a converted model until the process ends, when the system takes
  // back its memory at once: freeing a large model record by record takes
  // longer than a tenth of its conversion. Only the latest model is kept, so
  // that a program running many conversions holds one at most.
  static void keepUntilExit(std::unique_ptr<JSONProcess> model);
};
