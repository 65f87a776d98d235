// JSONBinding.cpp - the text form of a connection.
#include "data/JSONBinding.h"

std::string JSONBinding::toString() const {
  return (className ? *className : std::string("null")) + " " +
         (type ? std::to_string(*type) : std::string("null"));
}
