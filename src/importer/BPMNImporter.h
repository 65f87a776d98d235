// BPMNImporter.h - reads a BPMN 2.0 XML document into a process model.
#pragma once

#include <iosfwd>
#include <memory>

class ExceptionHandler;
class JSONProcess;

class BPMNImporter {
public:
  // The whole import of one document: parse, generate, align. The stream is
  // the raw bytes of the file.
  static std::unique_ptr<JSONProcess> importProcess(std::istream& reader, ExceptionHandler& handler);
};
