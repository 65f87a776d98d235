// XmlEventQueueTest.cpp - blocks cross between threads in order, and either side can end the exchange.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "importer/XmlEventQueue.h"

namespace {

// The text of the one text event each block of these tests holds.
struct TextOf {
  std::string value;
  bool goesOn() const { return true; }
  void start(std::string_view, const XmlAttributes&) {}
  void end() {}
  void text(std::string_view text) { value.assign(text); }
};

std::string textOf(const XmlEventBlock& block) {
  TextOf reader;
  XmlAttributes attributes;
  block.replay(reader, attributes);
  return reader.value;
}

TEST(XmlEventQueueTest, BlocksArriveInOrderPastAFullQueue) {
  constexpr int kBlocks = 2000;
  XmlEventQueue queue(2);
  std::thread writer([&] {
    XmlEventBlock block;
    for (int i = 0; i < kBlocks; ++i) {
      const std::string text = std::to_string(i);
      block.addText(text.data(), static_cast<int>(text.size()));
      if (!queue.put(block)) {
        ADD_FAILURE() << "refused block " << i;
        break;
      }
      // What comes back to be written is empty, whichever storage it has.
      EXPECT_TRUE(block.empty());
    }
    queue.close();
  });
  std::vector<std::string> received;
  XmlEventBlock block;
  while (queue.take(block)) received.push_back(textOf(block));
  writer.join();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kBlocks));
  for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(received[i], std::to_string(i));
  // Once closed and empty it stays so.
  EXPECT_FALSE(queue.take(block));
}

TEST(XmlEventQueueTest, StoppingReleasesAWriterThatWaitsAndRefusesTheRest) {
  XmlEventQueue queue(1);
  bool lastPut = true;
  int puts = 0;
  std::thread writer([&] {
    XmlEventBlock block;
    // The second put waits for room until the reader stops.
    while (lastPut && puts < 1000) {
      block.addText("x", 1);
      lastPut = queue.put(block);
      ++puts;
    }
    queue.close();
  });
  XmlEventBlock block;
  ASSERT_TRUE(queue.take(block));
  queue.stop();
  writer.join();
  EXPECT_FALSE(lastPut);
  EXPECT_LT(puts, 1000);
  EXPECT_TRUE(queue.stopped());
  EXPECT_FALSE(queue.take(block));
}

}  // namespace
