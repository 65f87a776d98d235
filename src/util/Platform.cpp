// Platform.cpp - the command line as UTF-8 on every operating system.
#include "util/Platform.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#endif

std::vector<std::string> Platform::commandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // The narrow argv holds the arguments in the system's code page, which
  // turns every other character of a file name into '?'; the wide command
  // line keeps them all.
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::vector<std::wstring> texts(wide, wide + count);
    LocalFree(wide);
    for (std::size_t index = 1; index < texts.size(); ++index) {
      const std::u8string text = std::filesystem::path(texts[index]).u8string();
      args.emplace_back(text.begin(), text.end());
    }
    return args;
  }
#endif
  for (int index = 1; index < argc; ++index) args.emplace_back(argv[index]);
  return args;
}
