// BPMNImporter.cpp - the import entry.
#include "importer/BPMNImporter.h"

#include "data/JSONProcess.h"
#include "errors/LintavoError.h"

std::unique_ptr<JSONProcess> BPMNImporter::importProcess(std::istream&, ExceptionHandler&) {
  throw LintavoError("NotYetImplemented", "the BPMN import is not built yet");
}
