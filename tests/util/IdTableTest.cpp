// IdTableTest.cpp - the table answers as a std::unordered_map would, through growth, collisions and erasure.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

#include "data/Text.h"
#include "util/IdTable.h"

namespace {

// Sends every key to one of a few home slots near the end of the table,
// whatever its size, so that runs of entries collide, wrap around to the
// start and must close up on erasure.
struct CrowdingHash {
  std::size_t operator()(int key) const { return static_cast<std::size_t>(-20) + static_cast<std::size_t>(key % 5) * 3; }
};

TEST(IdTableTest, AgreesWithAnUnorderedMapOverRandomChanges) {
  std::mt19937 random(7);
  IdTable<int, int, CrowdingHash> table;
  std::unordered_map<int, int> reference;
  for (int step = 0; step < 20000; ++step) {
    const int key = static_cast<int>(random() % 300);
    switch (random() % 4) {
      case 0:
      case 1:
        table[key] = step;
        reference[key] = step;
        break;
      case 2:
        EXPECT_EQ(table.erase(key), reference.erase(key)) << "step " << step;
        break;
      default: {
        const bool added = table.emplace(key, -step).second;
        EXPECT_EQ(added, reference.emplace(key, -step).second) << "step " << step;
      }
    }
    ASSERT_EQ(table.size(), reference.size()) << "step " << step;
    if (step % 97 == 0) {
      for (int probe = 0; probe < 300; ++probe) {
        const auto found = reference.find(probe);
        const auto* entry = table.find(probe);
        ASSERT_EQ(entry != table.end(), found != reference.end()) << "key " << probe << ", step " << step;
        if (entry) {
          ASSERT_EQ(entry->first, probe);
          ASSERT_EQ(entry->second, found->second) << "key " << probe;
        }
      }
    }
  }
}

TEST(IdTableTest, HoldsTextKeysAndGivesThemBack) {
  IdTable<Text, int> table;
  for (int i = 0; i < 1000; ++i) table[Text("Id_" + std::to_string(i))] = i;
  Text kept("Id_500");
  {
    // The table holds its own keys: the texts it was given may go.
    IdTable<Text, int> moved(std::move(table));
    table = std::move(moved);
  }
  EXPECT_EQ(table.size(), 1000u);
  EXPECT_EQ(table.at(kept), 500);
  EXPECT_EQ(table.count(std::string("Id_999")), 1u);
  EXPECT_EQ(table.count(Text()), 0u);
  EXPECT_THROW(table.at(Text("Id_1000")), std::out_of_range);
  table.erase(table.find(kept));
  EXPECT_EQ(table.find(kept), table.end());
  table.reserve(5000);
  EXPECT_EQ(table.at(Text("Id_499")), 499);
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.find(kept), table.end());
}

}  // namespace
