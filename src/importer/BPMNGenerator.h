// BPMNGenerator.h - turns the parse context tree of one document into a process model.
#pragma once

#include <memory>

#include "importer/BPMNVendors.h"

class BPMNContext;
class JSONProcess;

class BPMNGenerator {
public:
  explicit BPMNGenerator(BPMNContext& context);

  void setVendor(BPMNVendors vendor) { vendor_ = vendor; }
  // Called once per import.
  std::unique_ptr<JSONProcess> generateJSONProcess();

private:
  BPMNContext& context_;
  BPMNVendors vendor_ = BPMNVendors::OTHER;
};
