// JSONRecordsTest.cpp - defaults and identity of the model records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "data/JSONProcess.h"

TEST(JSONRecords, NewElementHasTheModelDefaults) {
  JSONElement element;
  // An absent field and an empty one differ: id starts with no value, while className starts as a
  // present empty string.
  EXPECT_FALSE(element.id.has_value());
  EXPECT_EQ(element.type, 0);
  EXPECT_EQ(element.className, "");
  EXPECT_EQ(element.backgroundColor, "#FFFFFF");
  EXPECT_EQ(element.borderColor, "#000000");
  EXPECT_EQ(element.textColor, "#000000");
  EXPECT_EQ(element.heatMapFillColor, "#FFFFFF");
  EXPECT_EQ(element.heatMapTextColor, "#000000");
  EXPECT_EQ(element.heatMapBorderColor, "#000000");
  EXPECT_EQ(element.heatMapValue, "");
  EXPECT_EQ(element.fontFamily, "");
  EXPECT_FALSE(element.fontBold.has_value());
  ASSERT_NE(element.options, nullptr);
  EXPECT_EQ(element.options->multiInstance, false);
  EXPECT_EQ(element.options->compensation, false);
  // Testing the list before the arrow turns an absent list into a failed expectation instead of a
  // dereference of nothing.
  EXPECT_TRUE(element.linkedItems && element.linkedItems->empty());
  EXPECT_TRUE(element.attributes && element.attributes->empty());
  EXPECT_EQ(element.process, nullptr);
}

TEST(JSONRecords, NewBindingHasTheModelDefaults) {
  JSONBinding binding;
  EXPECT_EQ(binding.className, "Connector");
  EXPECT_FALSE(binding.type.has_value());
  EXPECT_EQ(binding.label, "");
  EXPECT_EQ(binding.textColor, "#000000");
  EXPECT_FALSE(binding.fontFamily.has_value());
  EXPECT_FALSE(binding.fontSize.has_value());
  EXPECT_FALSE(binding.fontBold.has_value());
  EXPECT_FALSE(binding.fontItalic.has_value());
  // An absent type prints as null. A new element has an empty class name and type 0, so its text
  // is a space followed by 0.
  EXPECT_EQ(binding.toString(), "Connector null");
  EXPECT_EQ(JSONElement().toString(), " 0");
}

TEST(JSONRecords, NewProcessIsEmptyAndDatedToday) {
  JSONProcess process;
  EXPECT_EQ(process.version, 0);
  EXPECT_EQ(process.id, "");
  EXPECT_EQ(process.properties, nullptr);
  EXPECT_EQ(process.creation, CalendarDate::today());
  EXPECT_TRUE(process.elements && process.elements->empty());
  EXPECT_EQ(process.getSubprocessType(), JSONProcess::SUB_TYPE_NORMAL);
}

TEST(JSONRecords, EqualElementsAreDistinctKeys) {
  JSONElement first, second;
  // The keys are pointers, so the map compares addresses, and two elements with equal contents
  // keep separate entries.
  std::map<const JSONElement*, int> byElement{{&first, 1}, {&second, 2}};
  EXPECT_EQ(byElement.size(), 2u);
}

TEST(JSONRecords, AddTaskKeepsTheAddressAndMapsTheLaterOfTwoIds) {
  JSONProcess process;
  auto first = std::make_unique<JSONElement>();
  first->id = "a";
  // The address is taken before the move, because first is null afterwards.
  JSONElement* firstAddress = first.get();
  EXPECT_EQ(&process.addTask(std::move(first)), firstAddress);
  auto second = std::make_unique<JSONElement>();
  second->id = "a";
  JSONElement& added = process.addTask(std::move(second));
  EXPECT_EQ(process.elementsIdMap.at(std::string("a")), &added);
  // The second task took over the id in the map, yet the first stays in the list. The list holds
  // owning pointers, so its growth moves those and not the elements.
  EXPECT_EQ(process.elements->front().get(), firstAddress);
}

TEST(JSONPoint, SetLocationRoundsHalfUpAndClamps) {
  // Halves go towards positive infinity, so -2.5 gives -2 while -2.6 gives -3. Values outside the
  // int range stop at its ends, and NaN gives 0.
  struct Case { double in; int out; } const cases[] = {
      {2.5, 3}, {-2.5, -2}, {-2.6, -3}, {0.49999, 0}, {-0.5, 0},
      {1e10, 2147483647}, {-1e10, -2147483647 - 1}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    JSONPoint point;
    point.setLocation(c.in, c.in);
    EXPECT_EQ(point.x, c.out) << c.in;
    EXPECT_EQ(point.y, c.out) << c.in;
  }
}
