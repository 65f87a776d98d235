// IdPool.cpp - one shared text per id of a document while it is parsed.
#include "importer/IdPool.h"

#include <functional>
#include <utility>

namespace {

constexpr std::size_t kFirstSize = 1024;

}  // namespace

Text IdPool::get(const std::string* value) { return value ? get(std::string_view(*value)) : Text(); }

Text IdPool::get(std::string_view value) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  const std::size_t hash = std::hash<std::string_view>{}(value);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (!slot.text) {
      slot.hash = hash;
      slot.text = Text(value);
      ++used_;
      return slot.text;
    }
    if (slot.hash == hash && *slot.text == value) return slot.text;
  }
}

void IdPool::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? kFirstSize : 2 * slots_.size()));
  const std::size_t mask = slots_.size() - 1;
  for (Slot& entry : old) {
    if (!entry.text) continue;
    std::size_t at = entry.hash & mask;
    while (slots_[at].text) at = (at + 1) & mask;
    slots_[at] = std::move(entry);
  }
}

void IdPool::clear() {
  // Swapped out rather than cleared, so that the slots go too.
  std::vector<Slot>().swap(slots_);
  used_ = 0;
}
