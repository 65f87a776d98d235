// ImportLintavoAction.cpp - reads the XML bytes, imports, writes the JSON text.
#include "actions/ImportLintavoAction.h"

#include "actions/ConversionFiles.h"
#include "actions/StagedOutputFile.h"
#include "data/JSONProcess.h"
#include "data/JsonMapper.h"
#include "errors/LintavoError.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNUtils.h"

#include <memory>
#include <string>

void ImportLintavoAction::spawn() {
  // The importer decodes the bytes itself, whatever the document declares.
  ExecutableExceptionHandler handler;
  const std::unique_ptr<JSONProcess> model = BPMNImporter::importProcess(ConversionFiles::readAll(inputFile), handler);
  if (!model) throw LintavoError("ImportError", "The import produced no model");

  const std::string text = BPMNUtils::getJsonMapper("en-US").write(*model);
  // Unpaired surrogate halves survive in memory but have no UTF-8 form.
  if (const auto offset = ConversionFiles::firstInvalidUtf8(text)) {
    throw LintavoError("EncodingError", "The model text cannot be written as UTF-8 (invalid sequence at byte " +
                                            std::to_string(*offset) + ")");
  }
  StagedOutputFile output(outputFile);
  output.write(text);
  output.commit();
}
