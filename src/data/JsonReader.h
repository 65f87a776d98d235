// JsonReader.h - reads the lenient JSON text of a model file into the model records.
#pragma once

#include <memory>
#include <string_view>

class JSONProcess;

// The deepest nesting of arrays and objects the reader accepts. Every model
// within kMaxModelDepth fits: one level of sub-process takes three.
inline constexpr int kMaxJsonDepth = 1000;

class JsonReader {
public:
  JsonReader() = delete;

  // Binds the text straight into a new JSONProcess, without relinking.
  // Fails with a LintavoError of kind "JsonParseError" whose message starts
  // with the line, the column and the path of the failing value
  // ("line 1, column 12, at $.elements[0].type: ..."). The reader keeps its
  // own stack of open values, so no input depth reaches the call stack.
  static std::unique_ptr<JSONProcess> read(std::string_view text);
};
