// GenerateMain.cpp - writes a generated BPMN document or its JSON model to a file.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "DocumentGenerator.h"

namespace {

constexpr std::string_view kUsage = "usage: bench-generate bpmn|json SIZE SEED OUTPUT  (SIZE in bytes, or with K or M)";

// A size such as 200000, 200K or 5M; K and M are powers of 1024.
std::optional<std::size_t> parseSize(std::string_view text) {
  std::size_t factor = 1;
  // The suffix must be the last character and upper case; "5m" keeps its letter and fails the
  // digit check below.
  if (!text.empty() && (text.back() == 'K' || text.back() == 'M')) {
    factor = text.back() == 'K' ? 1024 : 1024 * 1024;
    text.remove_suffix(1);
  }
  // A lone "K" is empty by now and is refused. Twelve digits at most keep the product within a
  // 64-bit size_t, even with M.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  // "200K" gives 200 * 1024 = 204800.
  return value * factor;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << kUsage << '\n';
    return 1;
  }
  const std::string_view kind = argv[1];
  const std::optional<std::size_t> size = parseSize(argv[2]);
  // The seed takes the same suffixes, so "1K" is seed 1024. Values above UINT32_MAX are refused
  // below, before the narrowing cast could wrap them.
  const std::optional<std::size_t> seed = parseSize(argv[3]);
  if ((kind != "bpmn" && kind != "json") || !size || !seed || *seed > UINT32_MAX) {
    std::cerr << kUsage << '\n';
    return 1;
  }
  try {
    const auto seedValue = static_cast<std::uint32_t>(*seed);
    // The text is complete before the output is opened and truncated, so an exception here leaves
    // an existing file untouched.
    const std::string text =
        kind == "bpmn" ? DocumentGenerator::bpmn(*size, seedValue) : DocumentGenerator::json(*size, seedValue);
    std::ofstream out(std::filesystem::path(argv[4]), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so the one check after it covers a failed open, write or flush.
    out.close();
    if (!out) {
      std::cerr << "bench-generate: cannot write " << argv[4] << '\n';
      return 1;
    }
  } catch (const std::exception& failure) {
    std::cerr << "bench-generate: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
