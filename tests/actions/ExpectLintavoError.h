// ExpectLintavoError.h - checks the kind and message of a converter failure.
#pragma once

#include <gtest/gtest.h>

#include "errors/LintavoError.h"

#include <string>

// An empty message pins the kind only. Failures of other types escape and
// fail the test with their own text.
template <typename Run>
void expectLintavoError(Run run, const std::string& kind, const std::string& message = "") {
  try {
    run();
    ADD_FAILURE() << "expected a " << kind << " failure";
  } catch (const LintavoError& error) {
    EXPECT_EQ(error.kind(), kind) << error.what();
    if (!message.empty()) {
      EXPECT_EQ(error.what(), message);
    }
  }
}
