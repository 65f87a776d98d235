// RecordAccessors.h - the get/set accessor pair that every model field has.
#pragma once

#include <utility>

// Declares getName() (const and mutable) and setName(value) for a field
// declared earlier in the class. The accessors only read or store the field.
#define LINTAVO_ACCESSORS(Name, field)                                   \
  const decltype(field)& get##Name() const { return field; }             \
  decltype(field)& get##Name() { return field; }                         \
  void set##Name(decltype(field) newValue) { field = std::move(newValue); }
