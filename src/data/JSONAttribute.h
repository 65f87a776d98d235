// JSONAttribute.h - one custom attribute of an element.
#pragma once

#include "data/Nullable.h"
#include "data/RecordAccessors.h"

// Holds a name and a value that both start as empty text rather than absent, and hands them to a
// visitor, name first.
class JSONAttribute {
public:
  Text name = std::string();
  Text value = std::string();

  JSONAttribute() = default;
  JSONAttribute(Text name, Text value) : name(std::move(name)), value(std::move(value)) {}

  LINTAVO_ACCESSORS(Name, name)
  LINTAVO_ACCESSORS(Value, value)

  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("name", self.name);
    visit("value", self.value);
  }
};
