// IdPoolTest.cpp - every mention of an id shares one string.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "importer/IdPool.h"

TEST(IdPoolTest, EqualIdsShareOneStringThatOutlivesThePool) {
  IdPool pool;
  const std::string written = "Activity_0a1b2c3d4e5f";
  Text defined = pool.get(&written);
  Text referenced = pool.get(std::string_view("Activity_0a1b2c3d4e5f"));
  Text other = pool.get(std::string_view("Flow_1"));
  // Read through const access: a mutable access gives a text its own copy.
  EXPECT_EQ(&*std::as_const(defined), &*std::as_const(referenced));
  EXPECT_NE(&*std::as_const(defined), &*std::as_const(other));
  EXPECT_EQ(pool.size(), 2u);
  EXPECT_FALSE(pool.get(nullptr).has_value());
  EXPECT_EQ(pool.get(std::string_view("")), "");

  pool.clear();
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(defined, written);
  EXPECT_EQ(referenced, written);
  // A pooled id changed by one holder stays as it was for the others.
  referenced = *referenced + "_copy";
  EXPECT_EQ(defined, written);
  EXPECT_EQ(pool.get(&written), written);
}
