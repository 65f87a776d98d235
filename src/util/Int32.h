// Int32.h - the model's 32-bit geometry arithmetic: sums wrap, halves truncate.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Coordinates and sizes are 32-bit integers whose sums wrap on overflow.
// Computing in 64 bits and narrowing is modular in C++20, so none of these
// is undefined behaviour.
inline std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) + b);
}
inline std::int32_t sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) - b);
}
inline std::int32_t mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * b);
}
// Integer division by 2, truncating toward zero (-5 gives -2).
inline std::int32_t half32(std::int32_t a) { return a / 2; }

// A double narrowed to 32 bits: truncation toward zero, not-a-number 0,
// values beyond the range the nearest limit.
inline std::int32_t clampToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}
