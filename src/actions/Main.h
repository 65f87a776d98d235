// Main.h - one run of the command line: pick the action, prepare, spawn.
#pragma once

#include <memory>
#include <span>
#include <string>

class LintavoAction;

class Main {
public:
  Main() = delete;

  // The arguments after the program name. Returns the exit status of a
  // completed conversion; every failure leaves as an exception.
  static int main(std::span<const std::string> args);
  // The action a command word names, compared exactly; any other word fails
  // with "Unexpected value: " and the word.
  static std::unique_ptr<LintavoAction> createAction(const std::string& command);
};
