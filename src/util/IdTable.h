// IdTable.h - a hashed table from ids to values, read far more often than written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

// The look-up tables of a conversion map hundreds of thousands of ids to
// records and are asked several times per element. A node-based table
// reads a bucket, the node before the match and the node itself, each
// likely a miss of the processor's caches on a large model; this one keeps
// its entries in one array beside their hashes (open addressing, linear
// probing), so a look-up reads one slot, and the key only when the hashes
// agree.
//
// It answers as std::unordered_map does for find, count, at, operator[],
// erase, emplace and try_emplace, with entries that have `first` and
// `second`; a table of flags serves as a set through insert and count. It is not
// iterated: it has no order to offer. An entry stays where it is until the
// table grows or an entry is erased.
template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
class IdTable {
public:
  struct Entry {
    Key first;
    Value second;
  };
  using iterator = Entry*;
  using const_iterator = const Entry*;

  IdTable() = default;
  IdTable(IdTable&& other) noexcept { swap(other); }
  IdTable& operator=(IdTable&& other) noexcept {
    IdTable gone(std::move(other));
    swap(gone);
    return *this;
  }
  IdTable(const IdTable&) = delete;
  IdTable& operator=(const IdTable&) = delete;
  ~IdTable() { clear(); }

  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }

  // What find gives for a key that is not there.
  iterator end() { return nullptr; }
  const_iterator end() const { return nullptr; }

  template <class K>
  iterator find(const K& key) {
    const std::size_t at = locate(key, Hash{}(key));
    return at == kNowhere ? nullptr : &slots_[at].entry;
  }
  template <class K>
  const_iterator find(const K& key) const {
    return const_cast<IdTable*>(this)->find(key);
  }
  template <class K>
  std::size_t count(const K& key) const {
    return find(key) ? 1 : 0;
  }
  template <class K>
  const Value& at(const K& key) const {
    const_iterator found = find(key);
    if (!found) throw std::out_of_range("IdTable::at");
    return found->second;
  }

  // The value of key, a value-initialised one put in first when it is new.
  Value& operator[](const Key& key) { return emplace(key, Value()).first->second; }
  // Puts the entry in unless the key is there; the entry of the key, and
  // whether it is new.
  std::pair<iterator, bool> emplace(const Key& key, Value value) {
    const std::size_t hash = Hash{}(key);
    if (capacity_ != 0) {
      if (const std::size_t at = locate(key, hash); at != kNowhere) return {&slots_[at].entry, false};
    }
    if (isCrowded(used_ + 1)) grow(capacity_ == 0 ? kFirstCapacity : 2 * capacity_);
    const std::size_t tag = tagOf(hash);
    std::size_t at = homeOf(tag);
    while (slots_[at].tag != 0) at = after(at);
    Slot& slot = slots_[at];
    new (&slot.entry) Entry{key, std::move(value)};
    slot.tag = tag;
    ++used_;
    return {&slot.entry, true};
  }

  std::pair<iterator, bool> try_emplace(const Key& key, Value value = Value()) { return emplace(key, std::move(value)); }
  // As a set: the key with a value-initialised value, when it is new.
  std::pair<iterator, bool> insert(const Key& key) { return emplace(key, Value()); }

  void erase(iterator entry) {
    // The entry lies inside its slot, so the division finds the slot.
    std::size_t hole = static_cast<std::size_t>(reinterpret_cast<const char*>(entry) -
                                                reinterpret_cast<const char*>(slots_.get())) /
                       sizeof(Slot);
    slots_[hole].entry.~Entry();
    slots_[hole].tag = 0;
    --used_;
    // Entries after the hole that would no longer be found move back into
    // it, so that no look-up ever stops early at a free slot.
    for (std::size_t next = after(hole); slots_[next].tag != 0; next = after(next)) {
      const std::size_t home = homeOf(slots_[next].tag);
      // Whether home lies cyclically in (hole, next]: then the entry stays.
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays) continue;
      new (&slots_[hole].entry) Entry(std::move(slots_[next].entry));
      slots_[hole].tag = slots_[next].tag;
      slots_[next].entry.~Entry();
      slots_[next].tag = 0;
      hole = next;
    }
  }
  template <class K>
  std::size_t erase(const K& key) {
    iterator found = find(key);
    if (!found) return 0;
    erase(found);
    return 1;
  }

  // Room for `entries` entries without growing.
  void reserve(std::size_t entries) {
    const std::size_t capacity = std::max(kFirstCapacity, entries + entries / 4 + 1);
    if (capacity > capacity_) grow(capacity);
  }
  void clear() {
    for (std::size_t i = 0; i < capacity_; ++i) {
      if (slots_[i].tag != 0) slots_[i].entry.~Entry();
    }
    slots_.reset();
    capacity_ = 0;
    used_ = 0;
  }
  void swap(IdTable& other) noexcept {
    std::swap(slots_, other.slots_);
    std::swap(capacity_, other.capacity_);
    std::swap(used_, other.used_);
  }

private:
  // An entry's storage with the hash of its key; tag 0 marks a free slot.
  struct Slot {
    std::size_t tag = 0;
    union {
      Entry entry;
    };
    Slot() {}
    ~Slot() {}
  };
  static constexpr std::size_t kFirstCapacity = 8;
  static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

  // Never 0.
  static std::size_t tagOf(std::size_t hash) { return hash | (std::size_t{1} << (8 * sizeof(std::size_t) - 1)); }
  // Where the search for an entry starts: the tag, mixed so that hashes
  // that differ only in a few bits (pointers, small numbers) spread, scaled
  // to the capacity, which need not be a power of two.
  std::size_t homeOf(std::size_t tag) const {
    const std::size_t mixed = tag * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(mixed) * capacity_) >> 64);
  }
  std::size_t after(std::size_t at) const { return at + 1 == capacity_ ? 0 : at + 1; }
  // Whether holding `entries` would fill more than four fifths of the slots,
  // past which the searches grow long.
  bool isCrowded(std::size_t entries) const { return 5 * entries > 4 * capacity_; }

  template <class K>
  std::size_t locate(const K& key, std::size_t hash) const {
    if (capacity_ == 0) return kNowhere;
    const std::size_t tag = tagOf(hash);
    for (std::size_t at = homeOf(tag);; at = after(at)) {
      const Slot& slot = slots_[at];
      if (slot.tag == 0) return kNowhere;
      if (slot.tag == tag && Equal{}(slot.entry.first, key)) return at;
    }
  }

  void grow(std::size_t capacity) {
    std::unique_ptr<Slot[]> old = std::exchange(slots_, std::make_unique<Slot[]>(capacity));
    const std::size_t oldCapacity = std::exchange(capacity_, capacity);
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      Slot& from = old[i];
      if (from.tag == 0) continue;
      std::size_t at = homeOf(from.tag);
      while (slots_[at].tag != 0) at = after(at);
      new (&slots_[at].entry) Entry(std::move(from.entry));
      slots_[at].tag = from.tag;
      from.entry.~Entry();
    }
  }

  std::unique_ptr<Slot[]> slots_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};
