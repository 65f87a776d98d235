// IdPool.cpp - one shared text per id of a document while it is parsed.
#include "importer/IdPool.h"

Text IdPool::get(const std::string* value) { return value ? get(std::string_view(*value)) : Text(); }

Text IdPool::get(std::string_view value) {
  auto found = texts_.find(value);
  if (found == texts_.end()) found = texts_.emplace(std::string(value)).first;
  return *found;
}

void IdPool::clear() {
  // Swapped out rather than cleared, so that the buckets go too.
  std::unordered_set<Text, Hash, Equal>().swap(texts_);
}
