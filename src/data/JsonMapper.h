// JsonMapper.h - the reader and writer of the JSON process model file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class JSONProcess;

// Binds the JSON text of a model file to the model records and back, with
// the file's own dialect: compact output in declaration order, absent values
// left out, HTML-sensitive characters escaped, lenient reading.
class JsonMapper {
public:
  explicit JsonMapper(std::string locale = "en") : locale_(std::move(locale)) {}

  // The JSON text of a model, without a trailing line end.
  std::string write(const JSONProcess& process) const;
  // The same text handed to sink in pieces of about a megabyte, each ending
  // on a character boundary (see JsonWriter).
  void write(const JSONProcess& process, const std::function<void(std::string_view)>& sink) const;
  // A model read from text; no relinking. Fails with a LintavoError of kind
  // "JsonParseError" (with line, column and path) on any reading failure,
  // an empty document and a null root included.
  std::unique_ptr<JSONProcess> read(std::string_view text) const;

  const std::string& locale() const { return locale_; }

private:
  std::string locale_;
};
