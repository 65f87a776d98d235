// XmlEventQueue.cpp - blocks of parser events on their way from one thread to another.
#include "importer/XmlEventQueue.h"

#include <utility>

// Both threads share one mutex and one condition variable, so whatever a waiter may be waiting for
// is followed by notify_all. Storage circulates: put() moves a filled block into the waiting
// queue, take() moves it out, and the reader's next take() returns it through the spare list.
bool XmlEventQueue::put(XmlEventBlock& block) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || waiting_.size() < capacity_; });
  if (stopped_) {
    block.clear();
    return false;
  }
  waiting_.push_back(std::move(block));
  if (spare_.empty()) {
    block = XmlEventBlock();
  } else {
    block = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
  return true;
}

void XmlEventQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool XmlEventQueue::take(XmlEventBlock& block) {
  std::unique_lock lock(mutex_);
  if (spare_.size() < capacity_) {
    block.clear();
    spare_.push_back(std::move(block));
  }
  // The caller is left with an empty block if the wait ends in false, even when the spare list was
  // full.
  block = XmlEventBlock();
  changed_.wait(lock, [this] { return stopped_ || closed_ || !waiting_.empty(); });
  if (stopped_ || waiting_.empty()) return false;
  block = std::move(waiting_.front());
  waiting_.pop_front();
  lock.unlock();
  changed_.notify_all();
  return true;
}

void XmlEventQueue::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
}
