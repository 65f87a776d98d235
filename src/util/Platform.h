// Platform.h - the few things the converter asks of the operating system itself.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

class Platform {
public:
  Platform() = delete;

  // The arguments after the program name, as UTF-8 text.
  static std::vector<std::string> commandLineArguments(int argc, char** argv);
  // The standard error stream for UTF-8 text. Its bytes arrive as written
  // on every system (no "\r\n" for "\n" on Windows), and a Windows console
  // shows the text's letters rather than its bytes in the console's code page.
  static std::ostream& standardError();
  // Whether the path's last part is a name the system keeps for a device in
  // every folder (NUL, CON, COM1 ... on Windows; none elsewhere), so that
  // writing there reaches the device and no file of that name can exist.
  static bool namesReservedDevice(const std::filesystem::path& path);
};
