// ImportLintavoAction.h - "import": BPMN 2.0 XML in, JSON process model out.
#pragma once

#include "actions/FileLintavoAction.h"

class ImportLintavoAction : public FileLintavoAction {
public:
  // Writes the output only after the whole model exists; a failure leaves
  // it as it was.
  void spawn() override;
};
