// ExportLintavoAction.h - "export": JSON process model in, BPMN 2.0 XML out.
#pragma once

#include "actions/FileLintavoAction.h"

class ExportLintavoAction : public FileLintavoAction {
public:
  // Reads the whole input before anything is written, so input and output
  // may be one file; a failure leaves the output as it was.
  void spawn() override;
};
