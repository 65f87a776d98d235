// IdPool.h - one shared text per id of a document while it is parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "data/Text.h"

// A document names each id many times: where it is defined, in the diagram,
// and in every flow, association and list that refers to it. The parse
// takes every id and reference through one pool, so that all of them share
// one string. The pool only lends: the texts it returns stay valid after
// the pool is cleared.
class IdPool {
public:
  // The pooled text equal to value; absent for a null value.
  Text get(const std::string* value);
  Text get(std::string_view value);

  std::size_t size() const { return texts_.size(); }
  // Drops the pool's hold on its texts, which stay with those that took them.
  void clear();

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    std::size_t operator()(const Text& text) const { return std::hash<std::string_view>{}(*text); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(const Text& a, const Text& b) const { return *a == *b; }
    bool operator()(std::string_view a, const Text& b) const { return a == *b; }
    bool operator()(const Text& a, std::string_view b) const { return *a == b; }
  };

  std::unordered_set<Text, Hash, Equal> texts_;  // every entry present
};
