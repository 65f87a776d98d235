// XmlAttributes.cpp - the attribute list of a start tag.
#include "importer/XmlAttributes.h"

// Stores a tag's attributes in a list that keeps its strings after a clear, so that append can
// refill them.
void XmlAttributes::append(std::string_view name, std::string_view value) {
  if (used_ == entries_.size()) entries_.emplace_back();
  auto& entry = entries_[used_++];
  entry.first.assign(name);
  entry.second.assign(value);
}

void XmlAttributes::add(std::string name, std::string value) {
  if (used_ == entries_.size()) entries_.emplace_back();
  entries_[used_++] = {std::move(name), std::move(value)};
}

// Scans only the entries in use, so leftovers of earlier tags never match. For a repeated name the
// first wins.
const std::string* XmlAttributes::find(std::string_view name) const {
  for (std::size_t i = 0; i < used_; ++i) {
    if (entries_[i].first == name) return &entries_[i].second;
  }
  return nullptr;
}

Text XmlAttributes::get(std::string_view name) const {
  const std::string* value = find(name);
  return value ? Text(*value) : Text();
}
