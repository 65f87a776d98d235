// XmlAttributes.cpp - the attribute list of a start tag.
#include "importer/XmlAttributes.h"

XmlAttributes XmlAttributes::fromExpat(const char** pairs) {
  XmlAttributes attributes;
  attributes.assignFromExpat(pairs);
  return attributes;
}

void XmlAttributes::assignFromExpat(const char** pairs) {
  used_ = 0;
  for (; pairs && pairs[0]; pairs += 2) {
    if (used_ == entries_.size()) entries_.emplace_back();
    auto& [name, value] = entries_[used_++];
    name.assign(pairs[0]);
    value.assign(pairs[1] ? pairs[1] : "");
  }
}

void XmlAttributes::add(std::string name, std::string value) {
  if (used_ == entries_.size()) entries_.emplace_back();
  entries_[used_++] = {std::move(name), std::move(value)};
}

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
