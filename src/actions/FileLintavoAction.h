// FileLintavoAction.h - what both conversions share: one input, one output.
#pragma once

#include "actions/LintavoAction.h"

#include <filesystem>
#include <span>
#include <string>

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
};
