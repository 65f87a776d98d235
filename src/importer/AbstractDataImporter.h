// AbstractDataImporter.h - the generic content handler of one streaming XML parse.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/LintavoError.h"
#include "importer/XmlAttributes.h"

class ExceptionHandler;

// Turns the parser's events into three hooks: an element start, the text an
// element holds (at its end tag), and the element end. Failures of a start
// tag go to the exception handler and the parse goes on when it returns;
// failures at an end tag end the parse, wrapped as a parse failure.
class AbstractDataImporter {
public:
  // The kind of every failure of the XML layer: malformed input and failures
  // raised while handling text or an end tag.
  static constexpr const char* kParseErrorKind = "XmlParseError";

  // A failure that ends the import at once, whatever the exception handler
  // would do with it: a limit of the converter, not a fault of one element.
  class ImportAbortError : public LintavoError {
  public:
    using LintavoError::LintavoError;
  };

  explicit AbstractDataImporter(ExceptionHandler& exceptionHandler);
  virtual ~AbstractDataImporter();
  AbstractDataImporter(const AbstractDataImporter&) = delete;
  AbstractDataImporter& operator=(const AbstractDataImporter&) = delete;

  // Parses a whole document given as UTF-8 text; the XML declaration's
  // encoding is not used. Loads no external DTD or entity.
  void parse(std::string_view utf8Document);
  // Takes the next piece of UTF-8 text, the last one marked; false once the
  // parse has ended and wants no more.
  using TextSink = std::function<bool(std::string_view text, bool last)>;
  // The same for a document that arrives in pieces: `produce` hands them to
  // the sink it gets, so the document is never held whole.
  void parsePieces(const std::function<void(const TextSink&)>& produce);

protected:
  virtual void handleStartElement(const std::string& qName, const XmlAttributes& attributes) = 0;
  virtual void handleEndElement(const std::string& qName) = 0;
  virtual void handleTextElement(const std::string& qName, const std::string& text,
                                 const XmlAttributes& attributes) = 0;
  // Whether the element takes a place on the element stack: every element
  // but one whose raw name is exactly "text".
  virtual bool useInContext(const std::string& qName) const;

  // The raw name of the innermost open element on the element stack, or ""
  // when none is open.
  const std::string& getCurrentElement() const;
  // The number of open elements, "text" elements included; the element whose
  // hook runs counts.
  std::size_t getDepth() const { return depth_; }

  ExceptionHandler& exceptionHandler;

private:
  struct Replay;

  // Parses on a thread of its own when `threaded`, handling the events here.
  void run(const std::function<void(const TextSink&)>& produce, bool threaded);
  // The hooks of one event; a start tag's attributes are in currentAttributes_.
  void startElement(std::string_view name);
  void endElement();
  void characters(std::string_view text);
  // Keeps the first failure that ends the parse, which stops the parser.
  void fail(std::exception_ptr failure);

  // The raw names of the open elements, the first openElements_ of them;
  // the slots beyond are spare storage.
  std::vector<std::string> elementStack_;
  std::size_t openElements_ = 0;
  XmlAttributes currentAttributes_;
  // The raw name of every open element, "text" elements included, by depth;
  // the slots beyond depth_ are spare storage.
  std::vector<std::string> openNames_;
  std::string textBuffer_;
  std::size_t depth_ = 0;
  std::exception_ptr failure_;
};
