// main.cpp - the executable's entry: one run, one report on failure.
#include "actions/Main.h"
#include "errors/FailureReport.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args;
    for (int index = 1; index < argc; ++index) args.emplace_back(argv[index]);
    return Main::main(args);
  } catch (...) {
    FailureReport::write(std::cerr, std::current_exception());
    return 1;
  }
}
