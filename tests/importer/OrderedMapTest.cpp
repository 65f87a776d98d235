// OrderedMapTest.cpp - insertion order, replacement in place, stable records.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "importer/OrderedMap.h"

namespace {

using Key = std::optional<std::string>;

struct Record {
  int value;
};

std::vector<int> values(const OrderedMap<Key, Record>& map) {
  std::vector<int> out;
  for (const auto& [key, record] : map) out.push_back(record->value);
  return out;
}

TEST(OrderedMapTest, IteratesInInsertionOrderAndReplacesInTheFirstPlace) {
  OrderedMap<Key, Record> map;
  map.put("b", std::make_unique<Record>(Record{1}));
  map.put("a", std::make_unique<Record>(Record{2}));
  map.put(std::nullopt, std::make_unique<Record>(Record{3}));
  map.put("b", std::make_unique<Record>(Record{4}));  // takes b's first place
  map.put(std::nullopt, std::make_unique<Record>(Record{5}));

  EXPECT_EQ(values(map), (std::vector<int>{4, 2, 5}));
  EXPECT_EQ(map.size(), 3u);
  ASSERT_NE(map.get("b"), nullptr);
  EXPECT_EQ(map.get("b")->value, 4);
  EXPECT_EQ(map.get(std::nullopt)->value, 5);  // an absent key is a key like any other
  EXPECT_EQ(map.get("missing"), nullptr);
  EXPECT_FALSE(map.contains(""));  // the empty key is not the absent key
}

TEST(OrderedMapTest, ReplacedAndErasedRecordsStayAliveWhileTheMapLives) {
  OrderedMap<Key, Record> map;
  Record& first = map.put("x", std::make_unique<Record>(Record{1}));
  Record& erased = map.put("y", std::make_unique<Record>(Record{2}));
  map.put("x", std::make_unique<Record>(Record{3}));
  EXPECT_TRUE(map.erase("y"));
  EXPECT_FALSE(map.erase("y"));

  // A pointer held across a replacement still names a live record (the
  // sanitizer build checks this), which is no longer listed.
  first.value = 10;
  erased.value = 20;
  EXPECT_EQ(values(map), (std::vector<int>{3}));
  EXPECT_FALSE(map.contains("y"));

  // A record re-added after erasing goes to the end.
  map.put("y", std::make_unique<Record>(Record{6}));
  map.put("z", std::make_unique<Record>(Record{7}));
  EXPECT_TRUE(map.erase("x"));
  map.put("x", std::make_unique<Record>(Record{8}));
  EXPECT_EQ(values(map), (std::vector<int>{6, 7, 8}));
}

TEST(OrderedMapTest, AMovedMapStillFindsReplacesAndErasesByKey) {
  OrderedMap<Key, Record> source;
  // Keys long enough to live outside the string object, given as temporaries.
  for (int i = 0; i < 40; ++i) {
    source.put("a key longer than any short string " + std::to_string(i), std::make_unique<Record>(Record{i}));
  }
  source.put(std::nullopt, std::make_unique<Record>(Record{40}));
  OrderedMap<Key, Record> map(std::move(source));
  OrderedMap<Key, Record> target;
  target = std::move(map);

  for (int i = 0; i < 40; ++i) {
    const Key key = "a key longer than any short string " + std::to_string(i);
    SCOPED_TRACE(*key);
    ASSERT_NE(target.get(key), nullptr);
    EXPECT_EQ(target.get(key)->value, i);
  }
  target.put("a key longer than any short string 0", std::make_unique<Record>(Record{100}));
  EXPECT_TRUE(target.erase("a key longer than any short string 1"));
  EXPECT_TRUE(target.erase(std::nullopt));
  EXPECT_FALSE(target.contains("a key longer than any short string 1"));
  target.put("a key longer than any short string 1", std::make_unique<Record>(Record{101}));
  const std::vector<int> order = values(target);
  ASSERT_EQ(order.size(), 40u);
  EXPECT_EQ(order.front(), 100);  // replaced in the first place
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order.back(), 101);  // re-added after its erasure: at the end
  for (const auto& [key, record] : target) EXPECT_EQ(target.get(key), record.get());
}

}  // namespace
