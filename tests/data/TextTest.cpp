// TextTest.cpp - the optional text of the model records: value behaviour
// although copies and common values share their storage.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/JSONProcess.h"
#include "data/Text.h"

// Checks a text type that acts as an optional string: absent and empty are different states, and
// assignment, comparison and hashing go by value. Several tests keep a second text, copied from
// the first or built from the same characters, because a write into storage the two share would
// show up there. Others watch the defaults of fresh model records for the same reason. The tests
// build their own texts and can run in any order.
TEST(Text, PresenceFollowsWhatWasAssigned) {
  Text text;
  EXPECT_FALSE(text.has_value());
  text = "a";
  EXPECT_EQ(text, "a");
  text = {};
  EXPECT_FALSE(text.has_value()) << "= {} makes the text absent, as for std::optional";
  text = std::string();
  EXPECT_TRUE(text.has_value()) << "an empty text is present";
  text = std::nullopt;
  EXPECT_FALSE(text);
  text = std::string_view("b");
  text.reset();
  EXPECT_FALSE(text);
  EXPECT_THROW(text.value(), std::bad_optional_access);
  EXPECT_EQ(text.value_or("fallback"), "fallback");
  text.emplace(3, 'x');
  EXPECT_EQ(*text, "xxx");
}

// Every way of changing one text leaves a text it was copied from, or that
// holds the same common value, as it was.
TEST(Text, ChangingOneTextLeavesItsCopiesAlone) {
  struct Change {
    const char* what;
    void (*apply)(Text&);
  } const changes[] = {
      {"append", [](Text& t) { t = *t + "!"; }},
      {"assign a string", [](Text& t) { t = std::string("other"); }},
      {"assign a literal", [](Text& t) { t = "other"; }},
      {"assign a common value", [](Text& t) { t = "#000000"; }},
      {"reset", [](Text& t) { t.reset(); }},
      {"move away", [](Text& t) { Text taken = std::move(t); }},
      {"emplace", [](Text& t) { t.emplace("other"); }},
  };
  for (const char* start : {"a long text beyond any short form", "id", "", "#FFFFFF", "Connector"}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + " of '" + start + "'");
      Text original = start;
      Text copy = original;
      Text assigned;
      assigned = original;
      // Built from the characters, not copied from original, so it can share storage only if equal
      // values do.
      Text sameValue = start;
      change.apply(copy);
      EXPECT_EQ(original, start);
      EXPECT_EQ(assigned, start);
      EXPECT_EQ(sameValue, start);
      EXPECT_EQ(Text(start), start) << "a new text of the value still reads it";
      // Changing the source after its copy covers the other direction: assigned must outlive
      // changes at both ends.
      change.apply(original);
      EXPECT_EQ(assigned, start);
    }
  }
}

TEST(Text, DefaultColoursOfOneRecordAreItsOwn) {
  JSONElement first;
  JSONElement second;
  first.backgroundColor = "#FF0000";
  first.borderColor = std::string("#00FF00");
  first.className = *first.className + "Task";
  EXPECT_EQ(second.backgroundColor, "#FFFFFF");
  EXPECT_EQ(second.borderColor, "#000000");
  EXPECT_EQ(second.className, "");
  // A record built after the changes would show a default that had been overwritten.
  EXPECT_EQ(JSONElement().backgroundColor, "#FFFFFF");
  JSONBinding binding;
  // This view has a null data pointer and length 0, so the assignment must not read through it.
  binding.className = std::string_view();
  EXPECT_EQ(JSONBinding().className, "Connector");
}

TEST(Text, AssignsFromItsOwnValue) {
  for (const char* start : {"some text of more than sixteen bytes", "", "#FFFFFF"}) {
    SCOPED_TRACE(start);
    Text text = start;
    Text copy = text;
    // The source is the text's own string, so it must be read before that string is released or
    // overwritten.
    text = *text;
    EXPECT_EQ(text, start);
    // The view points into the string being replaced. For "#FFFFFF" the result is "#"; for "" it
    // stays "", as position 0 is still valid there.
    text = std::string_view(*text).substr(0, 1);
    EXPECT_EQ(text, std::string(start).substr(0, 1));
    const Text& alias = text;
    text = alias;
    EXPECT_EQ(text, std::string(start).substr(0, 1));
    EXPECT_EQ(copy, start);
  }
}

TEST(Text, ComparesAndOrdersAsAnOptionalString) {
  // Listed in ascending order, absent first, then the empty text. The expected results come from
  // std::optional's own operators over all 36 pairs.
  const std::vector<std::optional<std::string>> values = {std::nullopt, "", "#000000", "a", "ab", "b"};
  auto textOf = [](const std::optional<std::string>& v) { return v ? Text(*v) : Text(); };
  for (const auto& a : values) {
    for (const auto& b : values) {
      SCOPED_TRACE((a ? "'" + *a + "'" : "absent") + " against " + (b ? "'" + *b + "'" : "absent"));
      EXPECT_EQ(textOf(a) == textOf(b), a == b);
      EXPECT_EQ(textOf(a) < textOf(b), a < b);
      EXPECT_EQ(textOf(a) >= textOf(b), a >= b);
      if (b) {
        EXPECT_EQ(textOf(a) == *b, a == *b);
        EXPECT_EQ(textOf(a) != b->c_str(), a != *b);
      }
    }
    EXPECT_EQ(textOf(a) == std::nullopt, !a);
  }
}

TEST(Text, KeysATableByValue) {
  std::unordered_map<Text, int> table;
  table[Text("id")] = 1;
  table[Text()] = 2;
  table[Text("")] = 3;
  // Assembled at run time, so the lookup can succeed only by content and not by a shared address.
  std::string built = "i";
  built += 'd';
  EXPECT_EQ(table.at(Text(built)), 1);
  EXPECT_EQ(table.at(Text()), 2);
  EXPECT_EQ(table.at(Text(std::string())), 3);
  // Three entries show that the absent and the empty text are separate keys.
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(std::hash<Text>{}(Text(built)), std::hash<Text>{}(Text("id")));
}

// A text keeps its hash once worked out; whatever changes the text, it hashes
// as a fresh text of its new value, and a copy keeps the old one.
TEST(Text, HashFollowsEveryChange) {
  const auto hashOf = [](const Text& text) { return std::hash<Text>{}(text); };
  Text text("first");
  // Hashing before the change matters: a hash kept from here would be stale after the next
  // assignment.
  const std::size_t first = hashOf(text);
  text = "second";  // changed in place: the text holds its string alone
  EXPECT_EQ(hashOf(text), hashOf(Text("second")));
  const Text copy = text;
  text = std::string("third");  // shared: the text gets a string of its own
  EXPECT_EQ(hashOf(text), hashOf(Text("third")));
  EXPECT_EQ(hashOf(copy), hashOf(Text("second")));
  text.emplace("first");
  EXPECT_EQ(hashOf(text), first);
  text = "";  // a common value
  EXPECT_EQ(hashOf(text), hashOf(Text(std::string())));
  // Stricter than a table needs, which would tolerate a collision between the empty and the absent
  // text.
  EXPECT_NE(hashOf(text), hashOf(Text()));
}
