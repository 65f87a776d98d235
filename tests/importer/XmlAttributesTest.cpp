// XmlAttributesTest.cpp - one attribute object reused from tag to tag shows only the latest tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importer/XmlAttributes.h"

namespace {

// Expat's form of a tag's attributes: name, value, ..., null.
std::vector<const char*> expatList(const std::vector<const char*>& pairs) {
  std::vector<const char*> list(pairs);
  list.push_back(nullptr);
  return list;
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
    std::vector<const char*> list = expatList(tag.pairs);
    attributes.assignFromExpat(list.data());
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
  std::vector<const char*> first = expatList({"a", "1", "b", "2", "c", "3"});
  std::vector<const char*> second = expatList({"a", "4"});
  XmlAttributes attributes;
  attributes.assignFromExpat(first.data());
  attributes.assignFromExpat(second.data());
  attributes.add("d", "5");
  EXPECT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes.get("a"), std::string("4"));
  EXPECT_EQ(attributes.get("d"), std::string("5"));
  EXPECT_FALSE(attributes.get("b").has_value());
  EXPECT_FALSE(attributes.get("c").has_value());
}

TEST(XmlAttributesTest, ANullListMeansNoAttributes) {
  std::vector<const char*> some = expatList({"id", "A"});
  XmlAttributes attributes;
  attributes.assignFromExpat(some.data());
  attributes.assignFromExpat(nullptr);
  EXPECT_EQ(attributes.size(), 0u);
  EXPECT_FALSE(attributes.get("id").has_value());
}

}  // namespace
