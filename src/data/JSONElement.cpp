// JSONElement.cpp - construction, text form and the element's own queries.
#include "data/JSONElement.h"

#include "data/JSONProcess.h"

JSONElement::JSONElement() = default;
JSONElement::JSONElement(JSONProcess* owner) : process(owner) {}
JSONElement::~JSONElement() = default;

std::string JSONElement::toString() const {
  return (name ? *name : std::string("null")) + " " + (type ? std::to_string(*type) : std::string("null"));
}
