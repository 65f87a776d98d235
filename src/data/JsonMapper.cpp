// JsonMapper.cpp - the model file's reader and writer.
#include "data/JsonMapper.h"

#include "data/JSONProcess.h"
#include "errors/LintavoError.h"

std::string JsonMapper::write(const JSONProcess&) const {
  throw LintavoError("NotYetImplemented", "JSON writing is not built yet");
}

std::unique_ptr<JSONProcess> JsonMapper::read(std::string_view) const {
  throw LintavoError("NotYetImplemented", "JSON reading is not built yet");
}
