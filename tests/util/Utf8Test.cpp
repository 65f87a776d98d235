// Utf8Test.cpp - decoding, repair and UTF-16 counting of UTF-8 text.
#include <gtest/gtest.h>

#include "util/Utf8.h"

TEST(Utf8, RepairsEachMalformedSequenceWithOneReplacement) {
  struct Case { std::string in, out; } const cases[] = {
      {"plain", "plain"},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"a\xC3", "a\xEF\xBF\xBD"},                  // cut short at the end
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},        // cut short before a letter
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},    // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8::repaired(c.in), c.out) << c.in;
    EXPECT_EQ(Utf8::isValid(c.in), c.in == c.out) << c.in;
  }
}

TEST(Utf8, CountsAndCutsInUtf16UnitsWithoutSplittingPairs) {
  std::string text = std::string(79, 'a') + "\xF0\x9F\x98\x80";  // 79 letters and an emoji
  EXPECT_EQ(Utf8::utf16Length(text), 81u);
  EXPECT_EQ(Utf8::utf16Prefix(text, 80), std::string(79, 'a'));
  EXPECT_EQ(Utf8::utf16Prefix(text, 81), text);
  EXPECT_EQ(Utf8::utf16Prefix("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
}

TEST(Utf8, AppendWritesEveryLength) {
  std::string out;
  for (char32_t cp : {U'A', U'\u00E9', U'\u2028', U'\U0001F600'}) Utf8::append(out, cp);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80");
}

// ASCII is skipped in steps of eight bytes: a malformed sequence is found
// wherever it falls in or after such a step.
TEST(Utf8, FindsTheFirstMalformedSequenceInLongText) {
  const std::string ascii(24, 'a');
  EXPECT_EQ(Utf8::firstInvalid(ascii), std::string_view::npos);
  for (std::size_t at = 0; at < 22; ++at) {
    SCOPED_TRACE("at " + std::to_string(at));
    std::string stray = ascii;
    stray[at] = '\xFF';
    EXPECT_EQ(Utf8::firstInvalid(stray), at);
    EXPECT_FALSE(Utf8::isValid(stray));
    std::string accented = ascii;
    accented.replace(at, 2, "\xC3\xA9");
    EXPECT_EQ(Utf8::firstInvalid(accented), std::string_view::npos);
    EXPECT_EQ(Utf8::firstInvalid(accented + "\xE2\x82"), ascii.size());  // cut short at the end
  }
}

