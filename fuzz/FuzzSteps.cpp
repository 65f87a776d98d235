// FuzzSteps.cpp - the import and export roads with the command line's handling of failures.
#include "FuzzSteps.h"

#include "actions/ConversionFiles.h"
#include "actions/LintavoAction.h"
#include "data/JSONProcess.h"
#include "data/JsonMapper.h"
#include "errors/LintavoError.h"
#include "export/BPMNExporter.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNUtils.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

namespace {

// The export road after its UTF-8 check; a missing model fails as the
// command line fails it.
void convertModel(std::string_view text) {
  const std::unique_ptr<JSONProcess> model = JSONProcess::from(text);
  if (!model) throw LintavoError("JsonParseError", "The text holds no model");
  std::ostringstream output;
  BPMNExporter::exportTo(*model, output);
}

}  // namespace

FuzzSteps::Outcome FuzzSteps::importDocument(std::string_view bytes) {
  std::string text;
  try {
    std::istringstream input{std::string(bytes)};
    LintavoAction::ExecutableExceptionHandler handler;
    const std::unique_ptr<JSONProcess> model = BPMNImporter::importProcess(input, handler);
    if (!model) return Outcome::Refused;
    text = BPMNUtils::getJsonMapper("en-US").write(*model);
  } catch (const LintavoError&) {
    return Outcome::Refused;
  }
  // The command line refuses to write a model text without a UTF-8 form.
  if (ConversionFiles::firstInvalidUtf8(text)) return Outcome::Refused;
  try {
    convertModel(text);
  } catch (const LintavoError& error) {
    throw RoundTripFault("the imported model does not export: " + error.kind() + ": " + error.what());
  }
  return Outcome::Converted;
}

FuzzSteps::Outcome FuzzSteps::exportModel(std::string_view text) {
  try {
    convertModel(text);
  } catch (const LintavoError&) {
    return Outcome::Refused;
  }
  return Outcome::Converted;
}

int FuzzSteps::runTarget(Outcome (*step)(std::string_view), const std::uint8_t* data, std::size_t size) {
  try {
    step(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "fault: %s escaped: %s\n", typeid(fault).name(), fault.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "fault: an exception of unknown type escaped\n");
    std::abort();
  }
  return 0;
}
