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
    const KeyRef ref = refTo(key);
    auto found = index_.find(ref);
    if (found == index_.end()) {
      entries_.emplace_back(key, std::move(value));
      const iterator added = std::prev(entries_.end());
      index_.emplace(KeyRef{&added->first, ref.hash}, added);
    } else {
      retired_.push_back(std::move(found->second->second));
      found->second->second = std::move(value);
    }
    return stored;
  }

  // The record under key, or null.
  Value* get(const Key& key) const {
    auto found = index_.find(refTo(key));
    return found == index_.end() ? nullptr : found->second->second.get();
  }

  bool contains(const Key& key) const { return index_.count(refTo(key)) != 0; }

  // Unlists the record under key; false when there is none.
  bool erase(const Key& key) {
    auto found = index_.find(refTo(key));
    if (found == index_.end()) return false;
    retired_.push_back(std::move(found->second->second));
    // The index's key is the entry's own: unindex before the entry goes.
    const iterator entry = found->second;
    index_.erase(found);
    entries_.erase(entry);
    return true;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

private:
  // The index names the key stored in the entry instead of holding a copy:
  // list entries never move, not even when the map itself is moved. The
  // hash is kept beside it, so that walking and regrowing the index never
  // reads or hashes the keys again.
  struct KeyRef {
    const Key* key;
    std::size_t hash;
  };
  struct KeyRefHash {
    std::size_t operator()(const KeyRef& ref) const { return ref.hash; }
  };
  struct KeyRefEqual {
    bool operator()(const KeyRef& a, const KeyRef& b) const { return a.hash == b.hash && *a.key == *b.key; }
  };

  static KeyRef refTo(const Key& key) { return {&key, Hash{}(key)}; }

  std::list<Entry> entries_;
  std::unordered_map<KeyRef, iterator, KeyRefHash, KeyRefEqual> index_;
  std::vector<std::unique_ptr<Value>> retired_;
};
