// FailureReport.cpp - names the kind of any failure and writes the report.
#include "errors/FailureReport.h"

#include "errors/LintavoError.h"

#include <filesystem>
#include <ios>
#include <new>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace {

// Turns a captured exception into one report line by rethrowing it and letting an ordered list of
// catch clauses choose the kind and message. kindOf keeps only the kind, describe joins it to the
// program name and the message, and write sends that line to a stream, with a fixed line as the
// fallback. They share no state and examine the failure anew on each call, so they need no
// particular order.
struct Described {
  std::string kind;
  std::string message;
};

// Most derived types first: a catch clause takes the first that fits.
Described describeFailure(std::exception_ptr failure) {
  // std::rethrow_exception must not be given a null pointer, so an empty one is answered before
  // the try block.
  if (!failure) return {"UnknownFailure", "no failure was recorded"};
  try {
    std::rethrow_exception(failure);
  } catch (const LintavoError& error) {
    // LintavoError derives from std::runtime_error. If that clause came first, a "MissingValue"
    // failure would be reported as "RuntimeError" and lose its own kind.
    return {error.kind(), error.what()};
  } catch (const std::filesystem::filesystem_error& error) {
    return {"FileSystemError", error.what()};
  } catch (const std::ios_base::failure& error) {
    return {"IOError", error.what()};
  } catch (const std::system_error& error) {
    return {"SystemError", error.what()};
  } catch (const std::bad_alloc& error) {
    return {"OutOfMemory", error.what()};
  } catch (const std::out_of_range& error) {
    return {"IndexOutOfRange", error.what()};
  } catch (const std::invalid_argument& error) {
    return {"InvalidArgument", error.what()};
  } catch (const std::length_error& error) {
    return {"LengthError", error.what()};
  } catch (const std::logic_error& error) {
    return {"LogicError", error.what()};
  } catch (const std::range_error& error) {
    return {"RangeError", error.what()};
  } catch (const std::overflow_error& error) {
    return {"OverflowError", error.what()};
  } catch (const std::runtime_error& error) {
    return {"RuntimeError", error.what()};
  } catch (const std::bad_cast& error) {
    return {"BadCast", error.what()};
  } catch (const std::exception& error) {
    return {"Exception", error.what()};
  } catch (...) {
    // A thrown value that does not derive from std::exception has no what(), so the message is
    // fixed.
    return {"UnknownFailure", "a failure of unknown type"};
  }
}

}  // namespace

std::string FailureReport::kindOf(std::exception_ptr failure) { return describeFailure(failure).kind; }

std::string FailureReport::describe(std::exception_ptr failure) {
  const Described described = describeFailure(failure);
  // Appended piece by piece: g++ 12 misreads chained operator+ here (-Wrestrict).
  std::string line(kProgramName);
  // A LintavoError of kind "MissingValue" gives, for example, "lintavo-bpmn: MissingValue: the
  // model has no value for elements".
  line.append(": ").append(described.kind).append(": ").append(described.message);
  return line;
}

void FailureReport::write(std::ostream& out, std::exception_ptr failure) noexcept {
  try {
    // describe completes its string before the insertion begins, so a throw inside it puts nothing
    // of the line on the stream.
    out << describe(failure) << '\n' << std::flush;
  } catch (...) {
    // Out of memory while building the line: the fixed text needs none.
    try {
      // A stream set to throw can fail here too. The function is noexcept, so an exception leaving
      // it would end the program through std::terminate; the inner catch swallows it.
      out << kProgramName << ": UnknownFailure: the failure could not be described\n" << std::flush;
    } catch (...) {
    }
  }
}
