// CliRunner.cpp - one shell command per run, output captured in files.
#include "cli/CliRunner.h"

#include "cli/ScratchFolder.h"

#include <cstdlib>
#include <string>

std::string CliRunner::shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CliRunner::converterCommand() {
  const char* command = std::getenv("LINTAVO_CLI_CONVERTER");
  return command != nullptr && *command != '\0' ? std::string(command) : shellQuoted(LINTAVO_EXECUTABLE);
}

CliResult CliRunner::run(const std::vector<std::string>& args, const std::filesystem::path& workingFolder,
                         const std::string& shellPrefix) {
  // Captures live outside the working folder so they never show in its
  // listing. The converter writes into pipes and `cat` into the files, so a
  // file size limit in the prefix binds the converter alone; the shell
  // records the exit status.
  const ScratchFolder captures;
  const auto capture = [&](const char* name) { return shellQuoted((captures / name).string()); };
  std::string converter = "exec " + converterCommand();
  for (const std::string& arg : args) converter += " " + shellQuoted(arg);
  if (!shellPrefix.empty()) converter = shellPrefix + "; " + converter;
  const std::string command = "cd " + shellQuoted(workingFolder.string()) + " && { { (" + converter +
                              ") </dev/null 2>&4; echo $? >" + capture("status") + "; } | cat >" +
                              capture("stdout") + "; } 4>&1 | cat >" + capture("stderr");

  CliResult result;
  if (std::system(command.c_str()) != 0) return result;
  const std::string status = captures.read("status");
  if (!status.empty()) result.exitCode = std::stoi(status);
  result.out = captures.read("stdout");
  result.err = captures.read("stderr");
  return result;
}
