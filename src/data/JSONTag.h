// JSONTag.h - the tag of an element, carried through the JSON text.
#pragma once

#include "data/Nullable.h"
#include "data/RecordAccessors.h"

class JSONTag {
public:
  Text id;
  Text name;
  Text color;
  Int order = 0;

  LINTAVO_ACCESSORS(Id, id)
  LINTAVO_ACCESSORS(Name, name)
  LINTAVO_ACCESSORS(Color, color)
  LINTAVO_ACCESSORS(Order, order)

  template <class Self, class Visitor>
  static void visitFields(Self& self, Visitor&& visit) {
    visit("id", self.id);
    visit("name", self.name);
    visit("color", self.color);
    visit("order", self.order);
  }
};
