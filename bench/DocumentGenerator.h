// DocumentGenerator.h - realistic BPMN documents and models of a chosen size, for measuring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Builds BPMN 2.0 documents of the kind modelling tools write: a
// collaboration of several pools, each with lanes and a process of tasks,
// events, gateways, sub-processes, data and annotations, drawn in full
// Diagram Interchange. A document grows by more pools and nodes, never by
// padding. The same size and seed always give the same bytes.
class DocumentGenerator {
public:
  DocumentGenerator() = delete;

  // A document of about targetBytes (within a tenth for 10 KB and more).
  static std::string bpmn(std::size_t targetBytes, std::uint32_t seed);
  // The JSON model of bpmn(targetBytes, seed), as the import writes it; its
  // own size follows from the document's.
  static std::string json(std::size_t targetBytes, std::uint32_t seed);
};
