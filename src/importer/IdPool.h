// IdPool.h - one shared text per id of a document while it is parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/Text.h"

// A document names each id many times: where it is defined, in the diagram,
// and in every flow, association and list that refers to it. The parse
// takes every id and reference through one pool, so that all of them share
// one string. The pool only lends: the texts it returns stay valid after
// the pool is cleared.
//
// An open-addressed table of texts beside their hashes: a look-up reads one
// slot, and the text itself only when the hashes agree, and growing the
// table never reads the texts again.
class IdPool {
public:
  // The pooled text equal to value; absent for a null value.
  Text get(const std::string* value);
  Text get(std::string_view value);

  std::size_t size() const { return used_; }
  // Drops the pool's hold on its texts, which stay with those that took them.
  void clear();

private:
  struct Slot {
    std::size_t hash = 0;
    Text text;  // absent: a free slot
  };

  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half used
  std::size_t used_ = 0;
};
