// main.cpp - the executable's entry: one run, one report on failure.
#include "actions/Main.h"
#include "errors/FailureReport.h"
#include "util/Platform.h"

int main(int argc, char** argv) {
  try {
    return Main::main(Platform::commandLineArguments(argc, argv));
  } catch (...) {
    FailureReport::write(Platform::standardError(), std::current_exception());
    return 1;
  }
}
