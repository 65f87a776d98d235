// ConversionFiles.cpp - whole-file reads that tell a missing file from a bad one.
#include "actions/ConversionFiles.h"

#include "errors/LintavoError.h"
#include "util/Utf8.h"

#include <array>
#include <fstream>
#include <system_error>

std::ifstream ConversionFiles::openInput(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    throw LintavoError("FileNotFound", "Input file " + quoted(path) + " does not exist");
  }
  // A folder opens as a stream on some systems and only fails on reading.
  if (std::filesystem::is_directory(status)) {
    throw LintavoError("FileNotReadable", "Input file " + quoted(path) + " is a folder");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LintavoError("FileNotReadable", "Input file " + quoted(path) + " cannot be opened");
  return in;
}

std::size_t ConversionFiles::readSome(std::ifstream& in, const std::filesystem::path& path, char* buffer,
                                      std::size_t capacity) {
  if (!in) return 0;
  in.read(buffer, static_cast<std::streamsize>(capacity));
  if (in.bad()) throw LintavoError("FileNotReadable", "Input file " + quoted(path) + " could not be read");
  return static_cast<std::size_t>(in.gcount());
}

std::string ConversionFiles::readAll(const std::filesystem::path& path) {
  std::ifstream in = openInput(path);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The bytes the file has go straight into the text.
  std::string text(error ? 0 : static_cast<std::size_t>(size), '\0');
  std::size_t held = 0;
  while (held < text.size()) {
    const std::size_t got = readSome(in, path, text.data() + held, text.size() - held);
    if (got == 0) break;
    held += got;
  }
  text.resize(held);
  // Whatever a file without a size, or one that grew since, still holds.
  std::array<char, 1 << 16> buffer;
  while (const std::size_t got = readSome(in, path, buffer.data(), buffer.size())) {
    text.append(buffer.data(), got);
  }
  return text;
}

std::string ConversionFiles::quoted(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return "'" + std::string(text.begin(), text.end()) + "'";
}

std::optional<std::size_t> ConversionFiles::firstInvalidUtf8(std::string_view text) {
  const std::size_t offset = Utf8::firstInvalid(text);
  if (offset == std::string_view::npos) return std::nullopt;
  return offset;
}
