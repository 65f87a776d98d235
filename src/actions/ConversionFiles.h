// ConversionFiles.h - reading a conversion's input and naming files in reports.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

class ConversionFiles {
public:
  ConversionFiles() = delete;

  // The whole file as bytes. Fails with "FileNotFound" when nothing is there
  // and "FileNotReadable" for a folder or a file that cannot be read.
  static std::string readAll(const std::filesystem::path& path);
  // The file opened for reading in binary, failing as readAll does.
  static std::ifstream openInput(const std::filesystem::path& path);
  // Reads up to `capacity` bytes of the opened file; 0 at its end. Fails
  // with "FileNotReadable" as readAll does.
  static std::size_t readSome(std::ifstream& in, const std::filesystem::path& path, char* buffer,
                              std::size_t capacity);
  // The path in quotes for a failure message, as UTF-8 whatever the platform.
  static std::string quoted(const std::filesystem::path& path);
  // Where the first byte sequence that is not well-formed UTF-8 starts.
  static std::optional<std::size_t> firstInvalidUtf8(std::string_view text);
};
