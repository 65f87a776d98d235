// ExportTable.h - a small map keyed by model objects that remembers the order of first insertion.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

// The export writes some of its tables out (sub-process diagrams, label
// styles), so their order must not depend on object addresses. Putting a
// value under a key already present replaces it in its first place.
template <class Key, class Value>
class ExportTable {
public:
  using Entry = std::pair<Key, Value>;

  Value& put(const Key& key, Value value) {
    auto [found, added] = positions_.try_emplace(key, entries_.size());
    if (added) {
      entries_.emplace_back(key, std::move(value));
    } else {
      entries_[found->second].second = std::move(value);
    }
    return entries_[found->second].second;
  }

  // The value under key, or null.
  const Value* find(const Key& key) const {
    auto found = positions_.find(key);
    return found == positions_.end() ? nullptr : &entries_[found->second].second;
  }
  Value* find(const Key& key) {
    auto found = positions_.find(key);
    return found == positions_.end() ? nullptr : &entries_[found->second].second;
  }

  bool contains(const Key& key) const { return positions_.count(key) != 0; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
  std::vector<Entry> entries_;
  std::unordered_map<Key, std::size_t> positions_;
};
