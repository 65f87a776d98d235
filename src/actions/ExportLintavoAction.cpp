// ExportLintavoAction.cpp - reads the JSON text, relinks the model, exports it.
#include "actions/ExportLintavoAction.h"

#include "actions/ConversionFiles.h"
#include "actions/StagedOutputFile.h"
#include "data/JSONProcess.h"
#include "errors/LintavoError.h"
#include "export/BPMNExporter.h"

#include <memory>
#include <string>
#include <utility>

void ExportLintavoAction::spawn() {
  std::string text = ConversionFiles::readAll(inputFile);
  if (const auto offset = ConversionFiles::firstInvalidUtf8(text)) {
    throw LintavoError("EncodingError", "Input file " + ConversionFiles::quoted(inputFile) +
                                            " is not valid UTF-8 (invalid sequence at byte " +
                                            std::to_string(*offset) + ")");
  }
  StagedOutputFile output(outputFile);
  std::unique_ptr<JSONProcess> model = JSONProcess::from(text);
  // The model holds all the export needs; keeping the text as well would
  // double the memory a large model takes.
  std::string().swap(text);
  if (!model) throw LintavoError("JsonParseError", "Input file " + ConversionFiles::quoted(inputFile) + " holds no model");
  BPMNExporter::exportTo(*model, output.stream());
  output.commit();
  keepUntilExit(std::move(model));
}
