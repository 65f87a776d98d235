// XmlAttributes.cpp - the attribute list of a start tag.
#include "importer/XmlAttributes.h"

XmlAttributes XmlAttributes::fromExpat(const char** pairs) {
  XmlAttributes attributes;
  for (; pairs && pairs[0]; pairs += 2) attributes.add(pairs[0], pairs[1] ? pairs[1] : "");
  return attributes;
}

const std::string* XmlAttributes::find(std::string_view name) const {
  for (const auto& [key, value] : entries_) {
    if (key == name) return &value;
  }
  return nullptr;
}

Text XmlAttributes::get(std::string_view name) const {
  const std::string* value = find(name);
  return value ? Text(*value) : Text();
}
