// XmlEventQueue.h - blocks of parser events on their way from one thread to another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "importer/XmlEventBlock.h"

// The parser's thread puts full blocks in, the handlers' thread takes them
// out in the same order. At most `capacity` blocks wait, so a parser that
// runs ahead waits rather than holding the document's events. Either side
// may end the exchange: the writer by closing, the reader by stopping, which
// also wakes a writer that waits.
class XmlEventQueue {
public:
  explicit XmlEventQueue(std::size_t capacity) : capacity_(capacity) {}

  // Hands the block over and gives back an empty one (with the storage of
  // one already read, when there is one); false once the reader has stopped,
  // and the events are then dropped.
  bool put(XmlEventBlock& block);
  // No more blocks come.
  void close();
  // Cheap enough to ask at every event.
  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& stopFlag() const { return stopped_; }

  // Takes the next block into `block`, waiting for it; false when the queue
  // is closed and empty, or stopped.
  bool take(XmlEventBlock& block);
  void stop();

private:
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<XmlEventBlock> waiting_;
  std::vector<XmlEventBlock> spare_;  // read blocks whose storage serves again
  bool closed_ = false;
  std::atomic<bool> stopped_ = false;
};
