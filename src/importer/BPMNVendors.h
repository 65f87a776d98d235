// BPMNVendors.h - the kinds of source document the import recognises.
#pragma once

#include <string_view>

enum class BPMNVendors { OTHER, BIZAGI };

// The element prefix by which a vendor's documents are recognised.
constexpr std::string_view getTag(BPMNVendors vendor) {
  return vendor == BPMNVendors::BIZAGI ? "bizagi" : "Anyone";
}
