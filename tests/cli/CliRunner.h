// CliRunner.h - runs the built converter as a process and captures what it says.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CliRunner {
public:
  // Runs the converter in `workingFolder` with the arguments unchanged.
  // `shellPrefix` runs first in the same shell (a resource limit, say).
  static CliResult run(const std::vector<std::string>& args, const std::filesystem::path& workingFolder,
                       const std::string& shellPrefix = "");
  // The single-quoted form of a text for the shell.
  static std::string shellQuoted(const std::string& text);
  // The command that starts the converter, as shell words: the environment's
  // LINTAVO_CLI_CONVERTER when set (the Windows executable under wine, say),
  // else the native build.
  static std::string converterCommand();
};
