// fuzz_export.cpp - libFuzzer target: the bytes as a JSON model, read and exported.
#include "FuzzSteps.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzSteps::runTarget(&FuzzSteps::exportModel, data, size);
}
