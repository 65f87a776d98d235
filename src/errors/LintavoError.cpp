// LintavoError.cpp - the converter's failure type.
#include "errors/LintavoError.h"

#include <utility>

LintavoError::LintavoError(std::string kind, const std::string& message)
    : std::runtime_error(message), kind_(std::move(kind)) {}
