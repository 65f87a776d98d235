// fuzz_import.cpp - libFuzzer target: the bytes as a BPMN document, imported, written, read back and exported.
#include "FuzzSteps.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return FuzzSteps::runTarget(&FuzzSteps::importDocument, data, size);
}
