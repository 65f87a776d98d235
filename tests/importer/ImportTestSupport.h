// ImportTestSupport.h - parsing helpers and exception handlers for the import tests.
#pragma once

#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "errors/ExceptionHandler.h"
#include "errors/LintavoError.h"
#include "importer/BPMNContext.h"
#include "importer/BPMNImporter.h"

namespace importtest {

using ParseResult = BPMNImporter::ParseResult;

// Acts as the command line's handler does: every failure handed in ends the
// import with a failure of its own.
class RefusingHandler : public ExceptionHandler {
public:
  void notice(const std::string&) override {}
  void logException(std::exception_ptr) override {
    throw LintavoError("UnsupportedOperation", "Unimplemented method 'logException'");
  }
};

// Keeps the messages of the failures handed in and lets the parse go on.
class RecordingHandler : public ExceptionHandler {
public:
  void notice(const std::string& message) override { notices.push_back(message); }
  void logException(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
      failures.push_back(caught.what());
    }
  }
  std::vector<std::string> notices;
  std::vector<std::string> failures;
};

inline std::string readFixture(const std::string& name) {
  std::ifstream file(std::string(LINTAVO_FIXTURES) + "/import/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("missing fixture " + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline BPMNImporter::ParseResult parseText(const std::string& document, ExceptionHandler& handler) {
  std::istringstream stream(document, std::ios::binary);
  return BPMNImporter::parse(stream, handler);
}

inline BPMNImporter::ParseResult parseText(const std::string& document) {
  RefusingHandler handler;
  return parseText(document, handler);
}

inline BPMNImporter::ParseResult parseFixture(const std::string& name) { return parseText(readFixture(name)); }

// A document with one process "P" holding the given body.
inline std::string inProcess(const std::string& body) {
  return "<definitions id=\"Defs\"><process id=\"P\">" + body + "</process></definitions>";
}

// The message of the failure that the parse ends with, or "" when it succeeds.
inline std::string failureOf(const std::string& document) {
  try {
    parseText(document);
  } catch (const std::exception& caught) {
    return caught.what();
  }
  return "";
}

inline BPMNContext::ProcessContext& process(BPMNImporter::ParseResult& result, const std::string& id = "P") {
  BPMNContext::ProcessContext* found = result.context->getProcesses().get(id);
  if (!found) throw std::runtime_error("no process " + id);
  return *found;
}

// The node under id in a table, failing the test's lookup loudly.
template <class Table>
auto& node(Table& table, const std::string& id) {
  auto* found = table.get(id);
  if (!found) throw std::runtime_error("no record " + id);
  return *found;
}

// The keys of a table in iteration order ("<absent>" for an absent key).
template <class Table>
std::vector<std::string> keys(const Table& table) {
  std::vector<std::string> out;
  for (const auto& [key, value] : table) out.push_back(key.value_or("<absent>"));
  return out;
}

inline int typeOf(const BPMNContext::TaskContext& task) { return task.element->type.value_or(-9999); }

}  // namespace importtest
