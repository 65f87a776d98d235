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
  // One object serves every start tag of a document: clear, then append
  // each attribute, reusing the storage of the earlier ones.
  void clear() { used_ = 0; }
  void append(std::string_view name, std::string_view value);
  void add(std::string name, std::string value);
  // The value of the attribute with exactly this name (prefix included), or
  // absent.
  Text get(std::string_view name) const;
  const std::string* find(std::string_view name) const;
  std::size_t size() const { return used_; }

private:
  // Entries from used_ on are spare storage kept for later tags.
  std::vector<std::pair<std::string, std::string>> entries_;
  std::size_t used_ = 0;
};
