// Utf8.h - decoding and encoding UTF-8 text, one code point at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class Utf8 {
public:
  Utf8() = delete;

  // Marks a byte sequence that is not well-formed UTF-8 (overlong forms,
  // surrogates and values beyond U+10FFFF included).
  static constexpr char32_t kInvalid = 0xFFFFFFFF;
  static constexpr char32_t kReplacement = 0xFFFD;

  // Decodes the code point that starts at text[pos] and moves pos past it.
  // On a malformed sequence returns kInvalid and moves pos past the longest
  // prefix that could have started a valid sequence (at least one byte), so
  // that one replacement character stands for it.
  static char32_t next(std::string_view text, std::size_t& pos);

  static bool isValid(std::string_view text);
  // Where the first malformed sequence starts; npos when there is none.
  static std::size_t firstInvalid(std::string_view text);
  // The text with every malformed sequence replaced by U+FFFD.
  static std::string repaired(std::string_view text);
  // Appends the UTF-8 form of a code point (surrogate code points too, as
  // their three-byte form, so that lone halves read from JSON survive).
  static void append(std::string& out, char32_t codePoint);
  // The number of UTF-16 units the text needs (a code point beyond U+FFFF
  // counts two). Malformed sequences count one each.
  static std::size_t utf16Length(std::string_view text);
  // The longest prefix that fits in the given number of UTF-16 units without
  // splitting a code point (a surrogate pair is never split).
  static std::string_view utf16Prefix(std::string_view text, std::size_t units);
};
