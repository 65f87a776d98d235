// AbstractDataImporter.cpp - drives expat and routes its events to the hooks.
#include "importer/AbstractDataImporter.h"

#include <expat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <system_error>
#include <thread>

#include "errors/ExceptionHandler.h"
#include "importer/XmlEventBlock.h"
#include "importer/XmlEventQueue.h"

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

// Events go to the handlers in blocks of about this size: small enough to
// stay in the processor's caches between the two threads, large enough that
// handing one over costs nothing next to its events.
constexpr std::size_t kBlockSize = std::size_t{64} << 10;
// The blocks that may wait for the handlers while the parser runs ahead.
constexpr std::size_t kWaitingBlocks = 8;
// A whole document shorter than this is parsed on the calling thread alone:
// a second thread would cost more than it brings.
constexpr std::size_t kThreadFrom = std::size_t{1} << 20;

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// The parser's side of one parse: expat, the text held back for it, and the
// events it reports, written down and handed over a block at a time. It
// throws nothing: every failure is kept for the handlers' side to report
// once it has handled the events before it.
class ParserSide {
public:
  // `deliver` takes a block of events and leaves it empty; it returns false
  // once the handlers want no more. `stop` says the same between blocks.
  ParserSide(std::function<bool(XmlEventBlock&)> deliver, const std::atomic<bool>& stop)
      : deliver_(std::move(deliver)), stop_(stop) {}

  // Parses all that `produce` hands over.
  void run(const std::function<void(const AbstractDataImporter::TextSink&)>& produce);

  // What ended the parse when the handlers did not: a failure of the reading
  // or of the parser's own side, or else malformed input (message).
  std::exception_ptr failure;
  std::optional<std::string> malformed;

private:
  struct Callbacks;

  // Hands text to expat; false when the parse has stopped.
  bool feed(std::string_view text, bool last);
  // Writes one event down, and hands the block over when it is full.
  template <typename Write>
  void record(Write write);

  std::function<bool(XmlEventBlock&)> deliver_;
  const std::atomic<bool>& stop_;
  XML_Parser parser_ = nullptr;
  XmlEventBlock block_;
  std::size_t events_ = 0;  // events so far, to see whether expat moves on
  std::string heldText_;    // text kept back until a long token can be fed at once
  std::size_t holdUntil_ = 0;
  bool handed_ = true;  // false once the handlers refused a block
};

// Expat is C: these trampolines never let an exception through.
struct ParserSide::Callbacks {
  static void start(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<ParserSide*>(self)->record([&](XmlEventBlock& block) { block.addStart(name, attributes); });
  }
  static void end(void* self, const XML_Char*) {
    static_cast<ParserSide*>(self)->record([](XmlEventBlock& block) { block.addEnd(); });
  }
  static void text(void* self, const XML_Char* data, int length) {
    static_cast<ParserSide*>(self)->record([&](XmlEventBlock& block) { block.addText(data, length); });
  }
};

template <typename Write>
void ParserSide::record(Write write) {
  ++events_;
  const std::size_t before = block_.size();
  try {
    if (!handed_ || stop_.load(std::memory_order_relaxed)) {
      handed_ = false;
    } else {
      // A block is handed over soon after it passes kBlockSize; room for a
      // few events more saves growing it.
      if (block_.capacity() == 0) block_.reserve(kBlockSize + kBlockSize / 4);
      write(block_);
      if (block_.size() >= kBlockSize) handed_ = deliver_(block_);
    }
  } catch (...) {
    // The events before this one still go to the handlers, whole.
    if (block_.size() > before) block_.truncate(before);
    if (!failure) failure = std::current_exception();
    handed_ = false;
  }
  if (!handed_) XML_StopParser(parser_, XML_FALSE);
}

bool ParserSide::feed(std::string_view text, bool last) {
  const std::size_t eventsBefore = events_;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kChunkSize, text.size() - offset);
    const bool final = last && offset + length == text.size();
    if (XML_Parse(parser_, text.data() + offset, static_cast<int>(length), final) != XML_STATUS_OK) return false;
    offset += length;
  } while (offset < text.size());
  // A piece that reported nothing most likely ended inside a long token,
  // which expat scans again with every further piece: feed it at least twice
  // as much next time, so that a long value costs a few scans, not one for
  // each piece it spans.
  holdUntil_ = events_ == eventsBefore ? std::min(kChunkSize, 2 * std::max(text.size(), holdUntil_)) : 0;
  return true;
}

void ParserSide::run(const std::function<void(const AbstractDataImporter::TextSink&)>& produce) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) {
    failure = std::make_exception_ptr(std::bad_alloc());
    return;
  }
  // No external entity handler and no parameter entity parsing: nothing
  // outside the given text is ever read. Expat's amplification limits stay
  // at their defaults.
  XML_SetUserData(parser.get(), this);
  XML_SetElementHandler(parser.get(), &Callbacks::start, &Callbacks::end);
  XML_SetCharacterDataHandler(parser.get(), &Callbacks::text);
  parser_ = parser.get();

  bool parsing = true;
  bool ended = false;
  const AbstractDataImporter::TextSink sink = [&](std::string_view text, bool last) {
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
    // A failure to read comes after the events already parsed.
    if (!failure) failure = std::current_exception();
  }
  heldText_ = std::string();
  try {
    if (handed_ && !block_.empty()) handed_ = deliver_(block_);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (!parsing && handed_ && !failure) {
    const XML_Error code = XML_GetErrorCode(parser_);
    // Expat counts columns from 0; people count from 1.
    malformed = std::string(XML_ErrorString(code)) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser_)) + ", column " +
                std::to_string(XML_GetCurrentColumnNumber(parser_) + 1);
  }
}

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
}

void AbstractDataImporter::startElement(std::string_view name) {
  if (failure_) return;
  ++depth_;
  try {
    // The name stays in its depth's slot for the end tag; the slots keep
    // their storage for the tags to come.
    if (depth_ > openNames_.size()) openNames_.resize(depth_);
    openNames_[depth_ - 1].assign(name);
    const std::string& qName = openNames_[depth_ - 1];
    exceptionHandler.notice(qName);
    try {
      if (useInContext(qName)) {
        // Names beyond the short-string size would cost an allocation per
        // tag; the slots keep their storage for the tags to come.
        if (openElements_ == elementStack_.size()) elementStack_.emplace_back();
        elementStack_[openElements_++].assign(qName);
      }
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

void AbstractDataImporter::endElement() {
  if (failure_) return;
  try {
    // Named as its start tag was: the parser checks that they match.
    static const std::string kNone;
    const std::string& qName = depth_ == 0 ? kNone : openNames_[depth_ - 1];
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

void AbstractDataImporter::characters(std::string_view text) {
  if (failure_) return;
  try {
    textBuffer_.append(text);
  } catch (...) {
    fail(std::current_exception());
  }
}

void AbstractDataImporter::parse(std::string_view document) {
  run([document](const TextSink& sink) { sink(document, true); }, document.size() >= kThreadFrom);
}

void AbstractDataImporter::parsePieces(const std::function<void(const TextSink&)>& produce) { run(produce, true); }

// Replays events into the hooks of one importer.
struct AbstractDataImporter::Replay {
  AbstractDataImporter& importer;
  bool goesOn() const { return !importer.failure_; }
  void start(std::string_view name, const XmlAttributes&) { importer.startElement(name); }
  void end() { importer.endElement(); }
  void text(std::string_view text) { importer.characters(text); }
};

void AbstractDataImporter::run(const std::function<void(const TextSink&)>& produce, bool threaded) {
  elementStack_.clear();
  openElements_ = 0;
  textBuffer_.clear();
  depth_ = 0;
  failure_ = nullptr;
  exceptionHandler.notice("start of document");

  Replay replay{*this};
  const auto handle = [&](const XmlEventBlock& block) {
    try {
      block.replay(replay, currentAttributes_);
    } catch (...) {
      fail(std::current_exception());
    }
  };

  // The parser runs on a thread of its own and the hooks here, a block of
  // events behind it; without a thread both sides take turns here.
  XmlEventQueue queue(kWaitingBlocks);
  const std::atomic<bool> noStop = false;
  ParserSide parserSide(
      [&](XmlEventBlock& block) {
        if (threaded) return queue.put(block);
        handle(block);
        block.clear();
        return !failure_;
      },
      // Without a thread, the handlers' answer to each block is enough.
      threaded ? queue.stopFlag() : noStop);
  std::thread parserThread;
  if (threaded) {
    try {
      parserThread = std::thread([&] {
        parserSide.run(produce);
        queue.close();
      });
    } catch (const std::system_error&) {
      threaded = false;
    }
  }
  if (threaded) {
    XmlEventBlock block;
    while (!failure_ && queue.take(block)) handle(block);
    queue.stop();
    parserThread.join();
  } else {
    parserSide.run(produce);
  }

  if (failure_) std::rethrow_exception(failure_);
  if (parserSide.failure) std::rethrow_exception(parserSide.failure);
  if (parserSide.malformed) throw LintavoError(kParseErrorKind, *parserSide.malformed);
  exceptionHandler.notice("end of document");
}
