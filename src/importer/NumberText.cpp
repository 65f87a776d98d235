// NumberText.cpp - strict number syntax, then the standard conversions.
#include "importer/NumberText.h"

#include <charconv>
#include <algorithm>
#include <system_error>
#include <limits>
#include <string>

#include "errors/LintavoError.h"
#include "util/Int32.h"

namespace {

// Turns attribute text into numbers, checking the syntax before the value is used. parseInt32 adds
// up the digits itself, parseDouble checks the shape with digitsAt and leaves the value to
// std::from_chars, and parseCoordinate handles short whole numbers directly and narrows the result
// of parseDouble for the rest. Malformed text ends in badNumber, whose error quotes the whole text
// as passed in.
[[noreturn]] void badNumber(std::string_view text) {
  throw LintavoError("NumberFormat", "For input string: \"" + std::string(text) + "\"");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at text[pos].
std::size_t digitsAt(std::string_view text, std::size_t pos) {
  // A position at the end of the text gives 0, so callers need no bounds check of their own.
  std::size_t end = pos;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - pos;
}

// For a well-formed number too large or too small for a double: whether it
// is too large. Its decimal exponent decides.
bool isHuge(std::string_view number) {
  // Needed because from_chars reports both cases with the same error. For 1e400 the exponent 400
  // plus a lead of 1 is positive, so it is huge; for 0.001e-400 the sum is -400 - 2, so it is not.
  const std::size_t point = number.find('.');
  const std::size_t mark = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, mark);
  std::int64_t exponent = 0;
  if (mark != std::string_view::npos) {
    std::string_view digits = number.substr(mark + 1);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    // The cap keeps a very long exponent from overflowing the 64-bit sum.
    for (char c : digits) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  // The position of the first significant digit relative to the point.
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  const std::size_t pointAt = point == std::string_view::npos ? mantissa.size() : point;
  const std::int64_t lead = first < pointAt ? static_cast<std::int64_t>(pointAt - first)
                                            : -static_cast<std::int64_t>(first - pointAt - 1);
  return exponent + lead > 0;
}

}  // namespace

std::int32_t NumberText::parseInt32(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // Rejects empty text, a lone sign, a second sign and blanks anywhere.
  if (digits.empty() || digitsAt(digits, 0) != digits.size()) badNumber(text);
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    // One above the maximum is let through because the sign is not applied yet: -2147483648 is
    // valid. Checking at each digit also keeps long input from overflowing the 64-bit value.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) badNumber(text);
  }
  if (negative) value = -value;
  // Catches 2147483648 without a minus sign.
  if (value > std::numeric_limits<std::int32_t>::max()) badNumber(text);
  return static_cast<std::int32_t>(value);
}

double NumberText::parseDouble(std::string_view text) {
  std::string_view body = text;
  while (!body.empty() && static_cast<unsigned char>(body.front()) <= ' ') body.remove_prefix(1);
  while (!body.empty() && static_cast<unsigned char>(body.back()) <= ' ') body.remove_suffix(1);
  bool negative = false;
  std::string_view unsignedPart = body;
  if (!unsignedPart.empty() && (unsignedPart[0] == '+' || unsignedPart[0] == '-')) {
    negative = unsignedPart[0] == '-';
    unsignedPart.remove_prefix(1);
  }
  // A sign before NaN is accepted and has no effect.
  if (unsignedPart == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (unsignedPart == "Infinity") {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (!unsignedPart.empty()) {
    const char last = unsignedPart.back();
    // Only one suffix letter is removed, so "1.5ff" fails at the check for leftover text.
    if (last == 'f' || last == 'F' || last == 'd' || last == 'D') unsignedPart.remove_suffix(1);
  }
  // digits [. digits] [e [sign] digits], with digits on at least one side of
  // the point.
  std::size_t pos = 0;
  const std::size_t whole = digitsAt(unsignedPart, pos);
  pos += whole;
  std::size_t fraction = 0;
  if (pos < unsignedPart.size() && unsignedPart[pos] == '.') {
    fraction = digitsAt(unsignedPart, pos + 1);
    pos += 1 + fraction;
  }
  // "5." and ".5" pass, a lone "." does not.
  if (whole + fraction == 0) badNumber(text);
  if (pos < unsignedPart.size() && (unsignedPart[pos] == 'e' || unsignedPart[pos] == 'E')) {
    ++pos;
    if (pos < unsignedPart.size() && (unsignedPart[pos] == '+' || unsignedPart[pos] == '-')) ++pos;
    const std::size_t exponent = digitsAt(unsignedPart, pos);
    if (exponent == 0) badNumber(text);
    pos += exponent;
  }
  if (pos != unsignedPart.size()) badNumber(text);
  // The sign is left out because from_chars does not accept a leading plus; it is applied on
  // return, which also turns "-0" into negative zero.
  const std::string_view number = unsignedPart.substr(0, pos);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves value unmodified when out of range, so the result is set here.
    value = isHuge(number) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != number.data() + number.size()) {
    badNumber(text);
  }
  return negative ? -value : value;
}

std::int32_t NumberText::parseCoordinate(std::string_view text) {
  // Diagram tools mostly write whole numbers. Up to nine digits the value is
  // exact either way, so such a text skips the conversion through a double.
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // Nine digits reach at most 999999999, so the 32-bit sum cannot overflow. Anything else, such as
  // "12.5" or text with blanks around it, takes the path through parseDouble.
  if (!digits.empty() && digits.size() <= 9 && digitsAt(digits, 0) == digits.size()) {
    std::int32_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return negative ? -value : value;
  }
  return clampToInt32(parseDouble(text));
}
