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
  // Replaces the attributes with expat's list, reusing the storage of the
  // earlier ones: one object serves every start tag of a document.
  void assignFromExpat(const char** pairs);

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
