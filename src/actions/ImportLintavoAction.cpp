// ImportLintavoAction.cpp - reads the XML bytes, imports, writes the JSON text.
#include "actions/ImportLintavoAction.h"

#include "actions/ConversionFiles.h"
#include "actions/StagedOutputFile.h"
#include "data/JSONProcess.h"
#include "data/JsonMapper.h"
#include "errors/LintavoError.h"
#include "importer/BPMNImporter.h"
#include "util/BPMNUtils.h"

#include <cstddef>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

void ImportLintavoAction::spawn() {
  // The importer decodes the bytes itself, whatever the document declares,
  // and reads them a piece at a time as it parses. The input is read to its
  // end and closed before the output is staged, so both may be one file.
  ExecutableExceptionHandler handler;
  std::unique_ptr<JSONProcess> model;
  {
    std::ifstream input = ConversionFiles::openInput(inputFile);
    model = BPMNImporter::importProcess(
        [&](char* buffer, std::size_t capacity) { return ConversionFiles::readSome(input, inputFile, buffer, capacity); },
        handler);
  }
  if (!model) throw LintavoError("ImportError", "The import produced no model");

  // The text goes to the staging file piece by piece rather than being built
  // whole. A model that cannot be written is still reported before an output
  // that cannot be opened, as when the text came first.
  std::optional<StagedOutputFile> output;
  std::exception_ptr openFailure;
  try {
    output.emplace(outputFile);
  } catch (const LintavoError&) {
    openFailure = std::current_exception();
  }
  // A device or pipe shows every byte at once, so it only gets a complete text.
  const bool direct = output && output->stagingPath().empty();
  std::string directText;
  std::size_t written = 0;
  std::optional<std::size_t> invalidAt;
  BPMNUtils::getJsonMapper("en-US").write(*model, [&](std::string_view piece) {
    if (invalidAt) return;
    // Pieces end on character boundaries, so each one checks on its own.
    if (const auto offset = ConversionFiles::firstInvalidUtf8(piece)) {
      invalidAt = written + *offset;
      return;
    }
    written += piece.size();
    if (direct) {
      directText += piece;
    } else if (output) {
      output->write(piece);
    }
  });
  // Unpaired surrogate halves survive in memory but have no UTF-8 form.
  if (invalidAt) {
    throw LintavoError("EncodingError", "The model text cannot be written as UTF-8 (invalid sequence at byte " +
                                            std::to_string(*invalidAt) + ")");
  }
  if (openFailure) std::rethrow_exception(openFailure);
  if (direct) output->write(directText);
  output->commit();
  keepUntilExit(std::move(model));
}
