// Nullable.h - the value forms of model fields, every one of which may be absent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Text.h"
#include "errors/LintavoError.h"

// Every stored field of a model record may be absent (JSON null). Scalars are
// optionals, nested records are owning pointers (null when absent), and lists
// are optional vectors whose entries may be absent too. Text (its own
// header) is the optional string.
using Int = std::optional<std::int32_t>;
using Long = std::optional<std::int64_t>;
using Flag = std::optional<bool>;
template <class Record>
using RecordList = std::optional<std::vector<std::unique_ptr<Record>>>;
using TextList = std::optional<std::vector<Text>>;

// Raised when an operation needs a value that the model lacks.
inline LintavoError missingValue(std::string_view what) {
  return LintavoError("MissingValue", "the model has no value for " + std::string(what));
}

// The value of a field that an operation cannot do without.
template <class T>
const T& required(const std::optional<T>& value, std::string_view what) {
  if (!value) throw missingValue(what);
  return *value;
}
template <class T>
T& required(std::optional<T>& value, std::string_view what) {
  if (!value) throw missingValue(what);
  return *value;
}
inline const std::string& required(const Text& value, std::string_view what) {
  if (!value) throw missingValue(what);
  return *value;
}
template <class T>
T& required(const std::unique_ptr<T>& value, std::string_view what) {
  if (!value) throw missingValue(what);
  return *value;
}
