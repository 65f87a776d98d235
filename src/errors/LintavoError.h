// LintavoError.h - the one failure type of the converter: a kind and a message.
#pragma once

#include <stdexcept>
#include <string>

// Every failure the converter raises itself carries a kind (a short name such
// as "JsonParseError" or "MissingValue") and a message. The command line
// reports both and ends the run with exit status 1.
class LintavoError : public std::runtime_error {
public:
  LintavoError(std::string kind, const std::string& message);

  const std::string& kind() const noexcept { return kind_; }

private:
  std::string kind_;
};
