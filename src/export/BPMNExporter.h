// BPMNExporter.h - writes a process model as a BPMN 2.0 XML document.
#pragma once

#include <iosfwd>

class JSONProcess;

class BPMNExporter {
public:
  // Writes the whole document to the writer, piece by piece; closing the
  // writer is the caller's.
  static void exportTo(JSONProcess& process, std::ostream& writer);
};
