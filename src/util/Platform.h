// Platform.h - the few things the converter asks of the operating system itself.
#pragma once

#include <string>
#include <vector>

class Platform {
public:
  Platform() = delete;

  // The arguments after the program name, as UTF-8 text.
  static std::vector<std::string> commandLineArguments(int argc, char** argv);
};
