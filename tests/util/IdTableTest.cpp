// IdTableTest.cpp - the table answers as a std::unordered_map would, through growth, collisions and erasure.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

#include "data/Text.h"
#include "util/IdTable.h"

namespace {

// Gives every key one of three hashes, so that long runs of entries share
// a home slot, run into each other, wrap around the end of the table and
// must close up on erasure.
struct CrowdingHash {
  std::size_t operator()(int key) const { return static_cast<std::size_t>(key % 3); }
};

template <class Hash>
void expectAgreementOverRandomChanges(unsigned seed) {
  std::mt19937 random(seed);
  IdTable<int, int, Hash> table;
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

// Crowded keys make long runs; spread keys fill the table evenly, so that
// some run always crosses the end of the table.
TEST(IdTableTest, AgreesWithAnUnorderedMapOverRandomChanges) {
  for (unsigned seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(seed);
    expectAgreementOverRandomChanges<CrowdingHash>(seed);
    expectAgreementOverRandomChanges<std::hash<int>>(seed);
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
