// NumberText.h - numbers read from attribute text.
#pragma once

#include <cstdint>
#include <string_view>

class NumberText {
public:
  NumberText() = delete;

  // A base-10 32-bit integer: an optional sign and digits, nothing else.
  // Fails with a "NumberFormat" LintavoError otherwise or when out of range.
  static std::int32_t parseInt32(std::string_view text);
  // A decimal floating-point number (optional sign, digits, optional fraction
  // and exponent, an optional f/F/d/D suffix, NaN or Infinity; blanks and
  // control characters around it allowed). Fails as parseInt32.
  static double parseDouble(std::string_view text);
  // parseDouble narrowed to 32 bits: truncation toward zero, NaN 0, beyond
  // the range the nearest limit.
  static std::int32_t parseCoordinate(std::string_view text);
};
