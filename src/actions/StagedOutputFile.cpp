// StagedOutputFile.cpp - temporary file, checked close, rename into place.
#include "actions/StagedOutputFile.h"

#include "actions/ConversionFiles.h"
#include "errors/LintavoError.h"
#include "util/Platform.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <random>
#include <string>
#include <system_error>

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kNameAttempts = 32;

std::uint64_t randomSeed() {
  try {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No entropy source: the clock still keeps two runs apart.
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

std::string randomSuffix() {
  static std::mt19937_64 generator{randomSeed()};
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::uint64_t value = generator();
  std::string suffix;
  for (int digit = 0; digit < 16; ++digit) {
    suffix += kDigits[value % 16];
    value /= 16;
  }
  return suffix;
}

}  // namespace

StagedOutputFile::StagedOutputFile(const std::filesystem::path& output) : reported_(output), target_(output) {
  // An empty path would stage in the current folder and fail only at the end.
  if (output.empty()) throw LintavoError("FileNotWritable", "Output file '' names no file");
  std::error_code error;
  // Replacing a link would leave the file it points to stale; write there.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(output, error))) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(output, error);
    if (!error) target_ = resolved;
  }
  const std::filesystem::file_status status = std::filesystem::status(target_, error);
  if (std::filesystem::is_directory(status)) {
    throw LintavoError("FileNotWritable", "Output file " + ConversionFiles::quoted(reported_) + " is a folder");
  }
  // A device or a pipe holds no earlier result to keep and must never be
  // replaced by a plain file: it is written directly.
  if ((std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) ||
      Platform::namesReservedDevice(target_)) {
    out_.open(target_, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) {
      throw LintavoError("FileNotWritable", "Output file " + ConversionFiles::quoted(reported_) + " cannot be opened");
    }
    return;
  }
  // A rename would replace a file that could not be opened for writing.
  if (std::filesystem::exists(status) &&
      (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
    throw LintavoError("FileNotWritable", "Output file " + ConversionFiles::quoted(reported_) + " is read-only");
  }

  buffer_.resize(kBufferSize);
  out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  for (int attempt = 0; attempt < kNameAttempts && !out_.is_open(); ++attempt) {
    std::filesystem::path candidate = target_;
    candidate += ".tmp-" + randomSuffix();
    if (std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) continue;
    out_.open(candidate, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) break;
    staging_ = candidate;
  }
  if (!out_.is_open()) {
    throw LintavoError("FileNotWritable",
                       "Output file " + ConversionFiles::quoted(reported_) + " cannot be created in its folder");
  }
}

StagedOutputFile::~StagedOutputFile() {
  if (!committed_) discard();
}

void StagedOutputFile::write(std::string_view bytes) {
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void StagedOutputFile::commit() {
  out_.flush();
  out_.close();
  // A full disk shows here, often only when the last buffer is written out.
  if (out_.fail()) {
    discard();
    throw LintavoError("WriteError", "Output file " + ConversionFiles::quoted(reported_) +
                                         " could not be written (the disk may be full)");
  }
  if (staging_.empty()) {
    committed_ = true;
    return;
  }
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(target_, error);
  if (std::filesystem::exists(status)) {
    // Best effort: the replaced file keeps who may read it.
    std::filesystem::permissions(staging_, status.permissions(), error);
  }
  std::filesystem::rename(staging_, target_, error);
  if (error) {
    discard();
    throw LintavoError("WriteError",
                       "Output file " + ConversionFiles::quoted(reported_) + " could not be replaced: " + error.message());
  }
  committed_ = true;
}

void StagedOutputFile::discard() noexcept {
  if (out_.is_open()) out_.close();
  std::error_code error;
  if (!staging_.empty()) std::filesystem::remove(staging_, error);
  staging_.clear();
}
