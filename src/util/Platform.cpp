// Platform.cpp - the command line and the error stream as UTF-8 on every operating system.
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

#include <algorithm>
#include <array>
#include <cwctype>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <utility>
#else
#include <iostream>
#endif

#ifdef _WIN32
namespace {

// Collects the text up to each flush and hands it to the standard error
// handle in one piece, so that a UTF-8 sequence is never split between two
// console writes and the C runtime's text mode never sees it.
class StandardErrorBuffer : public std::streambuf {
protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_.push_back(traits_type::to_char_type(c));
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
  }

  int sync() override {
    const std::string text = std::move(pending_);
    pending_.clear();
    if (text.empty()) return 0;
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return 0;  // no stream to report to
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return writeConsole(handle, text) ? 0 : -1;
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1 << 30));
      if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr) || written == 0) return -1;
      done += written;
    }
    return 0;
  }

private:
  // A console takes UTF-16; invalid UTF-8 shows as replacement characters.
  static bool writeConsole(HANDLE handle, const std::string& text) {
    const int size = static_cast<int>(std::min<std::size_t>(text.size(), 1 << 30));
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length), &written, nullptr) != 0;
  }

  std::string pending_;
};

}  // namespace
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

std::ostream& Platform::standardError() {
#ifdef _WIN32
  static StandardErrorBuffer buffer;
  static std::ostream stream(&buffer);
  return stream;
#else
  return std::cerr;
#endif
}

bool Platform::namesReservedDevice(const std::filesystem::path& path) {
#ifdef _WIN32
  std::wstring name = path.filename().wstring();
  std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towupper(c); });
  static constexpr std::array<const wchar_t*, 4> kPlain = {L"NUL", L"CON", L"PRN", L"AUX"};
  if (std::find(kPlain.begin(), kPlain.end(), name) != kPlain.end()) return true;
  return name.size() == 4 && (name.starts_with(L"COM") || name.starts_with(L"LPT")) && name[3] >= L'1' &&
         name[3] <= L'9';
#else
  (void)path;
  return false;
#endif
}
