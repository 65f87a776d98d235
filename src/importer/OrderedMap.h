// OrderedMap.h - a table keyed by id that iterates in insertion order.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// Records are owned through unique_ptr so that their addresses never change.
// Putting a record under a key already present puts it in the first record's
// place; the displaced record (and any erased one) is kept alive, unlisted,
// until the map is destroyed, so a pointer still held to it stays valid even
// though the record takes no further part.
template <class Key, class Value, class Hash = std::hash<Key>>
class OrderedMap {
public:
  using Entry = std::pair<const Key, std::unique_ptr<Value>>;
  using iterator = typename std::list<Entry>::iterator;
  using const_iterator = typename std::list<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(const OrderedMap&) = delete;
  OrderedMap& operator=(const OrderedMap&) = delete;
  OrderedMap(OrderedMap&&) = default;
  OrderedMap& operator=(OrderedMap&&) = default;

  // Files the record under key and returns it.
  Value& put(const Key& key, std::unique_ptr<Value> value) {
    Value& stored = *value;
    auto found = index_.find(key);
    if (found == index_.end()) {
      entries_.emplace_back(key, std::move(value));
      index_.emplace(key, std::prev(entries_.end()));
    } else {
      retired_.push_back(std::move(found->second->second));
      found->second->second = std::move(value);
    }
    return stored;
  }

  // The record under key, or null.
  Value* get(const Key& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second->second.get();
  }

  bool contains(const Key& key) const { return index_.count(key) != 0; }

  // Unlists the record under key; false when there is none.
  bool erase(const Key& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    retired_.push_back(std::move(found->second->second));
    entries_.erase(found->second);
    index_.erase(found);
    return true;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

private:
  std::list<Entry> entries_;
  std::unordered_map<Key, iterator, Hash> index_;
  std::vector<std::unique_ptr<Value>> retired_;
};
