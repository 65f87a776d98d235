// NumberTextTest.cpp - integer and coordinate text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "errors/LintavoError.h"
#include "importer/NumberText.h"
#include "util/Int32.h"

namespace {

// Covers the two ways number text is read: parseInt32 takes a sign and digits and refuses what
// does not fit, while parseCoordinate also takes decimals, exponents and surrounding blanks and
// clamps to the int range. Both throw LintavoError on malformed text. The last test ties
// whole-number coordinates to parseDouble followed by clampToInt32, so the shortcut and the full
// reading cannot drift apart.
TEST(NumberTextTest, Int32AcceptsASignAndDigitsOnly) {
  struct Case {
    const char* text;
    int value;
  } const cases[] = {{"0", 0}, {"2", 2}, {"+7", 7}, {"-12", -12}, {"007", 7},
                     {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(NumberText::parseInt32(c.text), c.value) << c.text;

  for (const char* bad : {"", "-", "+", "abc", "1.0", " 1", "1 ", "2147483648", "-2147483649", "+-1", "1e3",
                          "99999999999999999999"}) {
    EXPECT_THROW(NumberText::parseInt32(bad), LintavoError) << bad;
  }
  try {
    NumberText::parseInt32("two");
  } catch (const LintavoError& failure) {
    EXPECT_EQ(failure.kind(), "NumberFormat");
    // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(failure.what(), "For input string: \"two\"");
  }
}

TEST(NumberTextTest, CoordinatesTruncateTowardZeroAndClamp) {
  struct Case {
    const char* text;
    int value;
  } const cases[] = {
      {"100.7", 100},       {"-12.9", -12},         {"-0.5", 0},          {"12", 12},
      {" 42.0 ", 42},       {"\t5\n", 5},           {"1e2", 100},         {"1.5E+1", 15},
      {".5", 0},            {"5.", 5},              {"+3", 3},            {"2.0f", 2},
      {"7D", 7},            {"NaN", 0},             {"1e12", 2147483647}, {"-1e12", -2147483647 - 1},
      {"Infinity", 2147483647}, {"-Infinity", -2147483647 - 1}, {"1e999", 2147483647}, {"-1e999", -2147483647 - 1},
      {"1e-999", 0},        {"0.0000000000000000000000000000001e-400", 0},
      {"100000000000000000000000000000000000000000000000000e-20", 2147483647},
  };
  // The fraction is cut, not rounded or floored: "-12.9" gives -12. "1e999" is beyond a double and
  // ends at the upper limit, "1e-999" at 0.
  for (const Case& c : cases) EXPECT_EQ(NumberText::parseCoordinate(c.text), c.value) << c.text;
  // NaN equals nothing, itself included, so only isnan can check it.
  EXPECT_TRUE(std::isnan(NumberText::parseDouble("-NaN")));

  for (const char* bad : {"", " ", "abc", "1,5", "1e", "e5", ".", "--1", "0x10", "nan", "inf", "1.2.3", "12px",
                          "1f5"}) {
    EXPECT_THROW(NumberText::parseCoordinate(bad), LintavoError) << bad;
  }
}

TEST(NumberTextTest, WholeNumberCoordinatesReadAsTheirDecimalReading) {
  // Short runs of digits take a shortcut; at its edges the result must be
  // the one the full decimal reading gives.
  for (const char* text : {"0", "-0", "+0", "7", "-7", "000000012", "-000000012", "999999999", "-999999999",
                           "1000000000", "-1000000000", "2147483647", "2147483648", "-2147483648",
                           "-2147483649", "0000000000005", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    // Every nine-digit number fits an int, but ten digits may not: "2147483648" must clamp to
    // 2147483647.
    EXPECT_EQ(NumberText::parseCoordinate(text), clampToInt32(NumberText::parseDouble(text)));
  }
  for (const char* bad : {"-", "+", "+-1", "1 2", "12-", "1_0"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(NumberText::parseCoordinate(bad), LintavoError);
  }
}

}  // namespace
