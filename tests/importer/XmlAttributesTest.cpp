// XmlAttributesTest.cpp - one attribute object reused from tag to tag shows only the latest tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/XmlAttributes.h"

namespace {

// One tag's attributes as the parse hands them over: name, value, ...
void assign(XmlAttributes& attributes, const std::vector<const char*>& pairs) {
  attributes.clear();
  for (std::size_t i = 0; i < pairs.size(); i += 2) attributes.append(pairs[i], pairs[i + 1]);
}

TEST(XmlAttributesTest, EachAssignmentReplacesEverythingTheLastTagLeft) {
  struct Tag {
    const char* what;
    std::vector<const char*> pairs;
    std::vector<const char*> absent;  // names an earlier tag had
  } const tags[] = {
      {"three attributes", {"id", "A", "name", "a long name that does not fit in place", "x", "1"}, {}},
      {"fewer, shorter values", {"name", "b"}, {"id", "x"}},
      {"none", {}, {"id", "name", "x"}},
      {"more than ever before", {"x", "2", "y", "3", "id", "C", "z", "", "w", "5"}, {"name"}},
      {"the same name again", {"id", "D"}, {"x", "y", "z", "w"}},
  };
  XmlAttributes attributes;
  for (const Tag& tag : tags) {
    SCOPED_TRACE(tag.what);
    assign(attributes, tag.pairs);
    ASSERT_EQ(attributes.size(), tag.pairs.size() / 2);
    for (std::size_t i = 0; i < tag.pairs.size(); i += 2) {
      EXPECT_EQ(attributes.get(tag.pairs[i]), std::string(tag.pairs[i + 1])) << tag.pairs[i];
    }
    for (const char* name : tag.absent) EXPECT_FALSE(attributes.get(name).has_value()) << name;
  }
  // A copy holds only the latest tag's attributes too.
  const XmlAttributes copy = attributes;
  EXPECT_EQ(copy.size(), 1u);
  EXPECT_FALSE(copy.get("x").has_value());
}

TEST(XmlAttributesTest, AddAfterAnAssignmentAppendsBehindTheLatestTag) {
  XmlAttributes attributes;
  assign(attributes, {"a", "1", "b", "2", "c", "3"});
  assign(attributes, {"a", "4"});
  attributes.add("d", "5");
  EXPECT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes.get("a"), std::string("4"));
  EXPECT_EQ(attributes.get("d"), std::string("5"));
  EXPECT_FALSE(attributes.get("b").has_value());
  EXPECT_FALSE(attributes.get("c").has_value());
}

}  // namespace
