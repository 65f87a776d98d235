// FuzzSteps.h - the two conversion roads of the command line, run on bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

// What the fuzzing targets and the findings test run on one input. A
// LintavoError on the input's own road is a clean refusal; anything else that
// escapes, and any failure to read back what the import wrote, is a fault.
class FuzzSteps {
public:
  FuzzSteps() = delete;

  // The JSON text an import wrote did not read back and export.
  class RoundTripFault : public std::logic_error {
  public:
    using std::logic_error::logic_error;
  };

  enum class Outcome { Converted, Refused };

  // The import of the bytes as a BPMN document with the command line's failure
  // handler, its JSON text, then that text read back and exported.
  static Outcome importDocument(std::string_view bytes);
  // The bytes read as a JSON model, relinked and exported.
  static Outcome exportModel(std::string_view text);

  // A fuzzing target's body: the step on the bytes, ending the process with
  // the fault's type and message when anything but a clean result comes out.
  static int runTarget(Outcome (*step)(std::string_view), const std::uint8_t* data, std::size_t size);
};
