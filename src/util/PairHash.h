// PairHash.h - the hash of a pair, for hashed sets of two-part keys.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

// Mixes the two parts' own hashes so that (a, b) and (b, a) differ.
template <class First, class Second>
struct PairHash {
  std::size_t operator()(const std::pair<First, Second>& pair) const noexcept {
    const std::size_t first = std::hash<First>{}(pair.first);
    return first ^ (std::hash<Second>{}(pair.second) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
  }
};
