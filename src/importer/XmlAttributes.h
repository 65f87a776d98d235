// XmlAttributes.h - the attributes of one start tag, by name as written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/Nullable.h"

class XmlAttributes {
public:
  XmlAttributes() = default;
  // Expat's list: name, value, name, value, ..., null.
  static XmlAttributes fromExpat(const char** pairs);

  void add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
  // The value of the attribute with exactly this name (prefix included), or
  // absent.
  Text get(std::string_view name) const;
  const std::string* find(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }

private:
  std::vector<std::pair<std::string, std::string>> entries_;
};
