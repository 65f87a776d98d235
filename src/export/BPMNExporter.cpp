// BPMNExporter.cpp - the export entry.
#include "export/BPMNExporter.h"

#include "data/JSONProcess.h"
#include "errors/LintavoError.h"

void BPMNExporter::exportTo(JSONProcess&, std::ostream&) {
  throw LintavoError("NotYetImplemented", "the BPMN export is not built yet");
}
