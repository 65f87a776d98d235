// AbstractDataImporter.cpp - drives expat and routes its events to the hooks.
#include "importer/AbstractDataImporter.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>

#include "errors/ExceptionHandler.h"

namespace {

// The most text one call hands to expat (it takes an int length), and the
// most a long token makes the import hold back. Expat scans a token cut by a
// piece boundary again with each further piece, which makes small pieces
// quadratic in the length of a long attribute value; expat copies each piece
// into a buffer of its own, so they must not be too large either: at 16 MiB
// a token has to be tens of megabytes long before the scans again cost more
// than the copy, and the copy adds a bounded amount to the memory of any
// document.
constexpr std::size_t kChunkSize = std::size_t{1} << 24;

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Failures that no handler may swallow: limits of the converter and of the
// machine.
bool isFatal(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AbstractDataImporter::ImportAbortError&) {
    return true;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Expat is C: these trampolines never let an exception through.
struct AbstractDataImporter::Callbacks {
  static void start(void* self, const XML_Char* name, const XML_Char** attributes) {
    ++static_cast<AbstractDataImporter*>(self)->events_;
    static_cast<AbstractDataImporter*>(self)->startElement(name, attributes);
  }
  static void end(void* self, const XML_Char* name) {
    ++static_cast<AbstractDataImporter*>(self)->events_;
    static_cast<AbstractDataImporter*>(self)->endElement(name);
  }
  static void text(void* self, const XML_Char* data, int length) {
    ++static_cast<AbstractDataImporter*>(self)->events_;
    static_cast<AbstractDataImporter*>(self)->characters(data, length);
  }
};

AbstractDataImporter::AbstractDataImporter(ExceptionHandler& exceptionHandler)
    : exceptionHandler(exceptionHandler) {}

AbstractDataImporter::~AbstractDataImporter() = default;

bool AbstractDataImporter::useInContext(const std::string& qName) const { return qName != "text"; }

const std::string& AbstractDataImporter::getCurrentElement() const {
  static const std::string kNone;
  return openElements_ == 0 ? kNone : elementStack_[openElements_ - 1];
}

void AbstractDataImporter::fail(std::exception_ptr failure) {
  if (!failure_) failure_ = std::move(failure);
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void AbstractDataImporter::startElement(const char* name, const char** attributes) {
  if (failure_) return;
  ++depth_;
  try {
    // The name's storage is reused from tag to tag; hooks get it for the call.
    startName_.assign(name);
    const std::string& qName = startName_;
    exceptionHandler.notice(qName);
    try {
      if (useInContext(qName)) {
        // Names beyond the short-string size would cost an allocation per
        // tag; the slots keep their storage for the tags to come.
        if (openElements_ == elementStack_.size()) elementStack_.emplace_back();
        elementStack_[openElements_++].assign(qName);
      }
      currentAttributes_.assignFromExpat(attributes);
      textBuffer_.clear();
      handleStartElement(qName, currentAttributes_);
    } catch (...) {
      std::exception_ptr failure = std::current_exception();
      if (isFatal(failure)) {
        fail(failure);
      } else {
        exceptionHandler.logException(failure);
      }
    }
  } catch (...) {
    // The handler itself failed: that failure ends the import.
    fail(std::current_exception());
  }
}

void AbstractDataImporter::endElement(const char* name) {
  if (failure_) return;
  try {
    endName_.assign(name);
    const std::string& qName = endName_;
    if (!textBuffer_.empty()) handleTextElement(qName, textBuffer_, currentAttributes_);
    handleEndElement(qName);
    if (useInContext(qName) && openElements_ != 0) --openElements_;
    --depth_;
  } catch (const std::exception& caught) {
    if (isFatal(std::current_exception())) {
      fail(std::current_exception());
      return;
    }
    try {
      std::throw_with_nested(LintavoError(kParseErrorKind, caught.what()));
    } catch (...) {
      fail(std::current_exception());
    }
  } catch (...) {
    try {
      std::throw_with_nested(LintavoError(kParseErrorKind, "failure while reading an end tag"));
    } catch (...) {
      fail(std::current_exception());
    }
  }
}

void AbstractDataImporter::characters(const char* data, int length) {
  if (failure_) return;
  try {
    textBuffer_.append(data, static_cast<std::size_t>(length));
  } catch (...) {
    fail(std::current_exception());
  }
}

void AbstractDataImporter::parse(std::string_view document) {
  parsePieces([document](const TextSink& sink) { sink(document, true); });
}

bool AbstractDataImporter::feed(std::string_view text, bool last) {
  const auto parser = static_cast<XML_Parser>(parser_);
  const std::size_t eventsBefore = events_;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kChunkSize, text.size() - offset);
    const bool final = last && offset + length == text.size();
    if (XML_Parse(parser, text.data() + offset, static_cast<int>(length), final) != XML_STATUS_OK) return false;
    offset += length;
  } while (offset < text.size());
  // A piece that reported nothing most likely ended inside a long token,
  // which expat scans again with every further piece: feed it at least twice
  // as much next time, so that a long value costs a few scans, not one for
  // each piece it spans.
  holdUntil_ = events_ == eventsBefore ? std::min(kChunkSize, 2 * std::max(text.size(), holdUntil_)) : 0;
  return true;
}

void AbstractDataImporter::parsePieces(const std::function<void(const TextSink&)>& produce) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) throw std::bad_alloc();
  // No external entity handler and no parameter entity parsing: nothing
  // outside the given text is ever read. Expat's amplification limits stay
  // at their defaults.
  XML_SetUserData(parser.get(), this);
  XML_SetElementHandler(parser.get(), &Callbacks::start, &Callbacks::end);
  XML_SetCharacterDataHandler(parser.get(), &Callbacks::text);
  parser_ = parser.get();
  elementStack_.clear();
  openElements_ = 0;
  textBuffer_.clear();
  heldText_.clear();
  depth_ = 0;
  events_ = 0;
  holdUntil_ = 0;
  failure_ = nullptr;

  exceptionHandler.notice("start of document");
  bool parsing = true;
  bool ended = false;
  const TextSink sink = [&](std::string_view text, bool last) {
    if (!parsing || ended) return false;
    ended = last;
    if (heldText_.empty() && (last || text.size() >= holdUntil_)) {
      parsing = feed(text, last);
    } else {
      heldText_.append(text);
      if (last || heldText_.size() >= holdUntil_) {
        parsing = feed(heldText_, last);
        heldText_.clear();
      }
    }
    return parsing && !last;
  };
  try {
    produce(sink);
    if (parsing && !ended) parsing = feed(heldText_, true);
  } catch (...) {
    parser_ = nullptr;
    throw;
  }
  parser_ = nullptr;
  heldText_ = std::string();

  if (failure_) std::rethrow_exception(failure_);
  if (!parsing) {
    const XML_Error code = XML_GetErrorCode(parser.get());
    // Expat counts columns from 0; people count from 1.
    throw LintavoError(kParseErrorKind,
                       std::string(XML_ErrorString(code)) + " at line " +
                           std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                           std::to_string(XML_GetCurrentColumnNumber(parser.get()) + 1));
  }
  exceptionHandler.notice("end of document");
}
