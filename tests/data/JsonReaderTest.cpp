// JsonReaderTest.cpp - the reader's binding of members in any order, its string scanning and whole numbers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/JSONProcess.h"
#include "data/JsonReader.h"
#include "errors/LintavoError.h"

namespace {

using ::testing::StartsWith;

std::string readFailure(std::string_view text) {
  try {
    JsonReader::read(text);
  } catch (const LintavoError& failure) {
    EXPECT_EQ(failure.kind(), "JsonParseError");
    return failure.what();
  }
  return "<read without failure>";
}

// The id, name and x of each element, as "id/name/x" with "-" for an absent
// one (a new element has an absent id, an empty name and x 0).
std::vector<std::string> elementSummaries(const JSONProcess& process) {
  std::vector<std::string> out;
  if (!process.elements) return out;
  for (const auto& element : *process.elements) {
    if (!element) {
      out.push_back("(absent)");
      continue;
    }
    out.push_back(element->id.value_or("-") + "/" + element->name.value_or("-") + "/" +
                  (element->x ? std::to_string(*element->x) : "-"));
  }
  return out;
}

}  // namespace

// Objects of one class whose members come in changing orders, with names
// that are near or unknown, repeated or escaped: every member reaches its
// own field, however the objects before it were laid out.
TEST(JsonReaderBinding, EachMemberFindsItsFieldInAnyOrder) {
  struct Case {
    const char* what;
    std::string elements;
    std::vector<std::string> expected;
  } const cases[] = {
      {"one order, then its reverse, then the first again",
       R"([{"id":"a","name":"n","x":1},{"x":2,"name":"m","id":"b"},{"id":"c","name":"o","x":3}])",
       {"a/n/1", "b/m/2", "c/o/3"}},
      {"a member left out where the last object had it",
       R"([{"id":"a","name":"n","x":1},{"id":"b","x":2},{"id":"c","name":"o","x":3}])",
       {"a/n/1", "b//2", "c/o/3"}},
      {"an unknown or nearly matching name where the last object had a field",
       R"([{"id":"a","name":"n","x":1},{"id":"b","nam":"?","names":"?","Name":"?","x":2}])",
       {"a/n/1", "b//2"}},
      {"a field name of another record class is unknown here",
       R"([{"id":"a","version":5,"elements":[{"id":"inner"}],"x":1}])", {"a//1"}},
      {"a repeated member binds again and the last wins",
       R"([{"id":"a","name":"n","id":"b","x":1,"x":null},{"id":"c","name":"o","name":null}])",
       {"b/n/-", "c/-/0"}},
      {"escaped and apostrophe names",
       R"([{"i\u0064":"a",'name':"n","\u0078":1},{"id":"b","n\u0061me":"m",x:2}])", {"a/n/1", "b/m/2"}},
      {"empty objects and absent entries between full ones",
       R"([{"id":"a","name":"n","x":1},{},,{"x":3,"id":"c"}])", {"a/n/1", "-//0", "(absent)", "c//3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read twice: what one reading learned of the member order must not
    // change the next.
    for (int reading = 0; reading < 2; ++reading) {
      auto process = JsonReader::read(R"({"elements":)" + c.elements + "}");
      EXPECT_EQ(elementSummaries(*process), c.expected);
    }
  }
}

// A failure's path names the members it passed, also those whose names
// were decoded from escapes before other escaped text was read.
TEST(JsonReaderBinding, PathsKeepEscapedMemberNames) {
  struct Case {
    std::string text;
    std::string message;
  } const cases[] = {
      {R"({"el\u0065ments":[{"name":"\u0041\u0042","x":"wide"}]})",
       "line 1, column 46, at $.elements[0].x: expected a 32-bit whole number but found the string \"wide\""},
      {R"({"\u0069d":{}})", "line 1, column 12, at $.id: expected a text but found an object"},
      {R"({"elements":[{"\u006Eame":"\u0041","opt\u0069ons":{"loop":"\u0042","adhoc":[]}}]})",
       "line 1, column 76, at $.elements[0].options.adhoc: expected true or false but found an array"},
      {R"({"unkn\u006Fwn":{"deep":[{"a":"\u0041"},{"b":"x}]}})",
       "line 1, column 46, at $.unknown.deep[1].b: a string is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readFailure(c.text), c.message);
  }
}

// Strings are scanned in runs: long runs, escapes at their far end, the
// other quote mark inside, and strings that reach the end of the text.
TEST(JsonReaderStrings, ScansLongAndShortRuns) {
  const std::string longRun(100000, 'a');
  struct Case {
    const char* what;
    std::string text;
    std::string id;
  } const cases[] = {
      {"a long run", "{\"id\":\"" + longRun + "\"}", longRun},
      {"an escape after a long run", "{\"id\":\"" + longRun + "\\n\"}", longRun + "\n"},
      {"a long run after an escape", "{\"id\":\"\\t" + longRun + "\"}", "\t" + longRun},
      {"runs between escapes", R"({"id":"ab\"cd\\ef\u0041gh"})", "ab\"cd\\efAgh"},
      {"the other quote mark inside", R"({"id":'say "a"',"name":"it's"})", "say \"a\""},
      {"an empty string", R"({"id":""})", ""},
      {"a backslash far after the closing quote", "{\"id\":\"a\",\"name\":\"" + longRun + "\\\\\"}", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto process = JsonReader::read(c.text);
    EXPECT_EQ(process->id, c.id);
  }
  EXPECT_EQ(readFailure("{\"id\":\"" + longRun), "line 1, column 7, at $.id: a string is not closed");
  EXPECT_EQ(readFailure("{\"id\":\"" + longRun + "\\"), "line 1, column 7, at $.id: a string is not closed");
  EXPECT_EQ(readFailure("{\"id\":'" + longRun + "\"}"), "line 1, column 7, at $.id: a string is not closed");
  EXPECT_EQ(readFailure("{\"i"), "line 1, column 2, at $: a string is not closed");
}

// The end of a string is found a word of eight bytes at a time: a closing
// quote or an escape at every offset of the first words and of the last,
// short tail, among bytes next to the quote and the backslash in value, and
// the other quote mark, which does not end the string.
TEST(JsonReaderStrings, FindsTheEndAtEveryOffset) {
  const std::string near = "!#[]'\x7f" "\xC3\xA9" "a";
  for (std::size_t length = 0; length <= 20; ++length) {
    std::string content;
    for (std::size_t i = 0; i < length; ++i) content += near[i % near.size()];
    for (char quote : {'"', '\''}) {
      const char other = quote == '"' ? '\'' : '"';
      std::string inside = content;
      for (char& c : inside) {
        if (c == quote) c = other;
      }
      SCOPED_TRACE("length " + std::to_string(length) + ", quote " + quote);
      const std::string quoted = quote + inside + quote;
      EXPECT_EQ(JsonReader::read("{\"id\":" + quoted + ",\"name\":\"n\"}")->id, inside);
      // At the very end of the text the string leaves no word after it.
      EXPECT_EQ(JsonReader::read("{\"name\":\"n\",\"id\":" + quoted + "}")->id, inside);
      for (std::size_t at = 0; at <= length; ++at) {
        SCOPED_TRACE("escape at " + std::to_string(at));
        const std::string escaped = quote + inside.substr(0, at) + "\\n" + inside.substr(at) + quote;
        EXPECT_EQ(JsonReader::read("{\"id\":" + escaped + "}")->id, inside.substr(0, at) + "\n" + inside.substr(at));
      }
      EXPECT_EQ(readFailure(std::string("{\"id\":") + quote + inside), "line 1, column 7, at $.id: a string is not closed");
    }
  }
}

// Whole numbers at the edges of both ranges, in number and in string form.
TEST(JsonReaderNumbers, ReadsWholeNumbersToTheEdgesOfTheRange) {
  struct Case {
    std::string member;
    std::string value;
    std::optional<std::int64_t> expected;  // nothing: the reading fails
  } const cases[] = {
      {"x", "2147483647", 2147483647},
      {"x", "-2147483648", -2147483647 - 1},
      {"x", "2147483648", std::nullopt},
      {"x", "-2147483649", std::nullopt},
      {"x", "\"007\"", 7},
      {"x", "\"-0\"", 0},
      {"x", "\"+5\"", 5},
      {"x", "\"+-5\"", std::nullopt},
      {"x", "\"-\"", std::nullopt},
      {"x", "\"12a\"", std::nullopt},
      {"x", "\"1-2\"", std::nullopt},
      {"x", "\"--1\"", std::nullopt},
      {"x", "\"\"", std::nullopt},
      {"x", "999999999", 999999999},
      {"x", "-999999999", -999999999},
      {"x", "1000000000", 1000000000},
      {"x", "-12", -12},
      {"x", "7.5", std::nullopt},
      {"x", "999999999999999999", std::nullopt},
      {"x", "\"00000000000000000000042\"", 42},
      {"x", "1e2", 100},
      {"x", "2147483647.0", 2147483647},
      {"fileId", "999999999999999999", 999999999999999999},
      {"fileId", "-999999999999999999", -999999999999999999},
      {"fileId", "9223372036854775807", INT64_MAX},
      {"fileId", "-9223372036854775808", INT64_MIN},
      {"fileId", "9223372036854775808", std::nullopt},
      {"fileId", "\"0000000000000000000009\"", 9},
      {"fileId", "-123456789", -123456789},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member + ": " + c.value);
    const std::string text = R"({"elements":[{")" + c.member + "\":" + c.value + "}]}";
    if (!c.expected) {
      EXPECT_THAT(readFailure(text), StartsWith("line 1, column " + std::to_string(18 + c.member.size()) +
                                                ", at $.elements[0]." + c.member + ": expected a "));
      continue;
    }
    auto process = JsonReader::read(text);
    const JSONElement& element = *process->elements->at(0);
    if (c.member == "x") {
      EXPECT_EQ(element.x, c.expected);
    } else {
      EXPECT_EQ(element.fileId, c.expected);
    }
  }
}
