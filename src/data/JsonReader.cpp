// JsonReader.cpp - the lenient tokenizer and the binding of values to model fields.
#include "data/JsonReader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/JSONProcess.h"
#include "data/JsonDate.h"
#include "errors/LintavoError.h"
#include "util/Utf8.h"

static_assert(kMaxJsonDepth >= 3 * kMaxModelDepth + 5,
              "every model within the model depth limit must be readable");

namespace {

enum class ValueKind { Object, Array, String, Number, True, False, Null };

// The start of one value. Containers are opened (their bracket consumed);
// text stays valid until the next token is read.
struct JsonValue {
  ValueKind kind;
  std::string_view text;
  std::size_t offset;
};

constexpr std::size_t kQuotedInMessage = 60;
// How many steps of a failing value's path a message shows at each end.
constexpr std::size_t kPathEndSteps = 8;

// What each byte is to the tokenizer: white space, and where an unquoted name
// or string stops. A table, since both are asked for nearly every byte.
struct ByteClasses {
  bool white[256] = {};
  bool endsLiteral[256] = {};
  bool startsBlank[256] = {};  // white space or the first byte of a comment
  bool startsWord[256] = {};   // the first byte of true, false or null
  constexpr ByteClasses() {
    for (unsigned char c : std::string_view(" \t\n\r#/")) startsBlank[c] = true;
    for (unsigned char c : std::string_view("tTfFnN")) startsWord[c] = true;
    for (unsigned char c : std::string_view(" \t\n\r")) white[c] = true;
    for (unsigned char c : std::string_view(" \t\n\r\f{}[]:,;=#/\\")) endsLiteral[c] = true;
  }
};
constexpr ByteClasses kByteClasses;

bool isWhite(char c) { return kByteClasses.white[static_cast<unsigned char>(c)]; }

bool endsLiteral(char c) { return kByteClasses.endsLiteral[static_cast<unsigned char>(c)]; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The top bit of every byte of the word that equals the byte. Only the
// lowest bit set is sure to be one: a borrow may set higher ones as well.
std::uint64_t bytesEqual(std::uint64_t word, char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kTops = 0x8080808080808080ULL;
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
  return (x - kOnes) & ~x & kTops;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerWord[i]) return false;
  }
  return true;
}

std::size_t countDigits(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return pos - start;
}

// A number in the strict JSON form; anything else unquoted reads as a string.
bool isJsonNumber(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') ++pos;
  std::size_t intStart = pos;
  std::size_t intDigits = countDigits(text, pos);
  if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (countDigits(text, pos) == 0) return false;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (countDigits(text, pos) == 0) return false;
  }
  return pos == text.size();
}

// The whole number that a number token or a string holds: a decimal with an
// optional sign, fraction and exponent (1.0 and 1e2 qualify). Nothing for a
// fraction, a value out of the integer's range or text that is no number.
template <class Integer>
std::optional<Integer> wholeNumber(std::string_view text) {
  // Nearly every number of a model is a short plain decimal: read in one
  // pass. Nine digits fit every integer type the records use.
  const std::size_t signs = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() > signs && text.size() - signs <= 9) {
    std::int32_t value = 0;
    std::size_t at = signs;
    while (at < text.size() && isDigit(text[at])) value = value * 10 + (text[at++] - '0');
    if (at == text.size()) return static_cast<Integer>(signs ? -value : value);
  }
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') ++pos;
  std::size_t mantissaDigits = countDigits(text, pos);
  bool plain = true;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    mantissaDigits += countDigits(text, pos);
    plain = false;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (countDigits(text, pos) == 0) return std::nullopt;
    plain = false;
  }
  if (pos != text.size()) return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (plain && mantissaDigits <= 18) {
    // Few enough digits that no step can overflow.
    const bool negative = text[0] == '-';
    std::int64_t value = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) value = value * 10 + (text[i] - '0');
    if (negative) value = -value;
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
      return std::nullopt;
    return static_cast<Integer>(value);
  }
  if (plain) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
      return std::nullopt;
    return static_cast<Integer>(value);
  }
  double value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  if (value != std::trunc(value)) return std::nullopt;
  // The lowest value is a power of two, so its negation is exact and is the
  // first value past the top of the range.
  const double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
  if (value < lowest || value >= -lowest) return std::nullopt;
  return static_cast<Integer>(value);
}

// A short form of document text for messages, never cut inside a UTF-8
// sequence, and the same in quotes.
std::string shortForMessage(std::string_view text) {
  if (text.size() <= kQuotedInMessage) return std::string(text);
  std::size_t cut = kQuotedInMessage;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string quotedForMessage(std::string_view text) { return "\"" + shortForMessage(text) + "\""; }

std::string describe(const JsonValue& value) {
  switch (value.kind) {
    case ValueKind::Object: return "an object";
    case ValueKind::Array: return "an array";
    case ValueKind::String: return "the string " + quotedForMessage(value.text);
    case ValueKind::Number: return "the number " + std::string(value.text);
    case ValueKind::True: return "true";
    case ValueKind::False: return "false";
    case ValueKind::Null: return "null";
  }
  return "a value";
}

class Parser;

// One open object or array. The key or index of the child being read is
// kept for the path in failure messages.
class Frame {
public:
  explicit Frame(bool isArray) : isArray(isArray) {}
  virtual ~Frame() = default;

  // Objects: the value of the member just named.
  virtual void bindMember(std::string_view, Parser&) {}
  // Arrays: the next entry, or one that the text leaves out.
  virtual void bindEntry(Parser&) {}
  virtual void bindAbsentEntry() {}

  const bool isArray;
  bool started = false;     // past the opening bracket's first step
  bool hasCurrent = false;  // key or index names a child
  // The member name: a view of the document, or of keyCopy when the name
  // was decoded from escapes.
  std::string_view key;
  std::string keyCopy;
  std::size_t index = 0;
  std::size_t entries = 0;
};

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::unique_ptr<JSONProcess> readDocument();

  JsonValue nextValue();
  void skipValue();
  template <class Record>
  void openRecord(Record& record, std::size_t offset);
  template <class Entry>
  void openList(std::vector<Entry>& list, std::size_t offset);

  [[noreturn]] void fail(std::size_t offset, const std::string& message) const;
  [[noreturn]] void failConversion(const JsonValue& value, std::string_view expected) const {
    fail(value.offset, "expected " + std::string(expected) + " but found " + describe(value));
  }

private:
  void push(std::unique_ptr<Frame> frame, std::size_t offset);
  void stepObject(Frame& frame);
  void stepArray(Frame& frame);
  bool closeOrSeparate(Frame& frame, char& next);
  // Inline for its common case, a token straight after the previous one.
  void skipBlank() {
    if (!atEnd() && kByteClasses.startsBlank[static_cast<unsigned char>(text_[pos_])]) skipBlankRun();
  }
  void skipBlankRun();
  bool atEnd() const { return pos_ >= text_.size(); }
  void expectMore(std::string_view where) const {
    if (atEnd()) fail(pos_, "the text ends inside " + std::string(where));
  }
  std::string_view readQuoted(char quote);
  std::string_view readLiteral();
  void readEscape(std::size_t stringStart);
  std::optional<char32_t> hexUnitAt(std::size_t pos) const;
  std::string path() const;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string scratch_;  // the decoded text of a string with escapes
  std::vector<std::unique_ptr<Frame>> frames_;
};

// The most fields that one record class may have: the binders of a class are
// made for this many indexes.
constexpr std::size_t kMaxRecordFields = 64;

template <class Record>
using FieldBinder = void (*)(Record&, Parser&);

// Binds field number Index of the visitFields order. The walk compiles down
// to the one field, since every index it compares is known.
template <class Record, std::size_t Index>
void bindFieldAt(Record& record, Parser& parser);

// The names of one record class in visitFields order, a look-up from name to
// index, and a binder per index, so that a member finds its field without a
// walk over the others.
template <class Record>
struct RecordFields {
  std::vector<std::string_view> names;
  std::unordered_map<std::string_view, int> indexByName;
  std::array<FieldBinder<Record>, kMaxRecordFields> binders{};

  static const RecordFields& get() {
    static const RecordFields kFields;
    return kFields;
  }

private:
  RecordFields() {
    Record prototype;
    Record::visitFields(prototype, [&](std::string_view name, auto&) {
      indexByName.emplace(name, static_cast<int>(names.size()));
      names.push_back(name);
    });
    if (names.size() > kMaxRecordFields)
      throw LintavoError("InternalError", "a model record has more fields than the reader can bind");
    fill(std::make_index_sequence<kMaxRecordFields>());
  }
  template <std::size_t... Index>
  void fill(std::index_sequence<Index...>) {
    ((binders[Index] = &bindFieldAt<Record, Index>), ...);
  }
};

void bindField(Text& field, Parser& parser) {
  JsonValue value = parser.nextValue();
  switch (value.kind) {
    case ValueKind::Null: field.reset(); return;
    case ValueKind::String:
    case ValueKind::Number: field = value.text; return;
    case ValueKind::True: field = "true"; return;
    case ValueKind::False: field = "false"; return;
    case ValueKind::Object:
    case ValueKind::Array: break;
  }
  parser.failConversion(value, "a text");
}

template <class Integer>
void bindWholeNumber(std::optional<Integer>& field, Parser& parser, std::string_view what) {
  JsonValue value = parser.nextValue();
  if (value.kind == ValueKind::Null) {
    field.reset();
    return;
  }
  if (value.kind == ValueKind::Number || value.kind == ValueKind::String) {
    if (std::optional<Integer> number = wholeNumber<Integer>(value.text)) {
      field = *number;
      return;
    }
  }
  parser.failConversion(value, what);
}

void bindField(Int& field, Parser& parser) { bindWholeNumber(field, parser, "a 32-bit whole number"); }

void bindField(Long& field, Parser& parser) { bindWholeNumber(field, parser, "a 64-bit whole number"); }

void bindField(Flag& field, Parser& parser) {
  JsonValue value = parser.nextValue();
  switch (value.kind) {
    case ValueKind::Null: field.reset(); return;
    case ValueKind::True: field = true; return;
    case ValueKind::False: field = false; return;
    case ValueKind::String: field = equalsIgnoringCase(value.text, "true"); return;
    case ValueKind::Number:
    case ValueKind::Object:
    case ValueKind::Array: break;
  }
  parser.failConversion(value, "true or false");
}

void bindField(std::optional<CalendarDate>& field, Parser& parser) {
  JsonValue value = parser.nextValue();
  if (value.kind == ValueKind::Null) {
    field.reset();
    return;
  }
  if (value.kind == ValueKind::String) {
    if (std::optional<CalendarDate> date = JsonDate::deserializeDate(value.text)) {
      field = *date;
      return;
    }
    parser.fail(value.offset, "the text " + quotedForMessage(value.text) +
                                  " is not a date of the form YYYY-MM-DD");
  }
  parser.failConversion(value, "a date");
}

template <class Record>
void bindField(std::unique_ptr<Record>& field, Parser& parser) {
  JsonValue value = parser.nextValue();
  if (value.kind == ValueKind::Null) {
    field.reset();
    return;
  }
  if (value.kind != ValueKind::Object) parser.failConversion(value, "an object");
  field = std::make_unique<Record>();
  parser.openRecord(*field, value.offset);
}

template <class Entry>
void bindField(std::optional<std::vector<Entry>>& field, Parser& parser) {
  JsonValue value = parser.nextValue();
  if (value.kind == ValueKind::Null) {
    field.reset();
    return;
  }
  if (value.kind != ValueKind::Array) parser.failConversion(value, "an array");
  field.emplace();
  parser.openList(*field, value.offset);
}

// An object bound to a record: known names set their field, any other
// member is skipped; a later duplicate simply binds again and wins.
template <class Record>
class RecordFrame final : public Frame {
public:
  explicit RecordFrame(Record& record) : Frame(false), record_(record) {}

  void bindMember(std::string_view name, Parser& parser) override {
    const RecordFields<Record>& fields = RecordFields<Record>::get();
    // Members mostly come in the same order in every object of a class:
    // the field that followed the previous one last time is tried first.
    int& follower = followers()[static_cast<std::size_t>(previous_ + 1)];
    int index = follower - 1;
    if (index < 0 || fields.names[static_cast<std::size_t>(index)] != name) {
      auto found = fields.indexByName.find(name);
      if (found == fields.indexByName.end()) {
        parser.skipValue();
        return;
      }
      index = found->second;
      follower = index + 1;
    }
    previous_ = index;
    fields.binders[static_cast<std::size_t>(index)](record_, parser);
  }

private:
  // Per thread, so that readers on several threads never share it; entry
  // i + 1 is one more than the field seen after field i (0: none yet).
  static std::array<int, kMaxRecordFields + 1>& followers() {
    thread_local std::array<int, kMaxRecordFields + 1> table{};
    return table;
  }

  Record& record_;
  int previous_ = -1;
};

template <class Record, std::size_t Index>
void bindFieldAt(Record& record, Parser& parser) {
  std::size_t next = 0;
  Record::visitFields(record, [&](std::string_view, auto& field) {
    if (next++ == Index) bindField(field, parser);
  });
}

template <class Entry>
class ListFrame final : public Frame {
public:
  explicit ListFrame(std::vector<Entry>& list) : Frame(true), list_(list) {}

  void bindEntry(Parser& parser) override {
    list_.emplace_back();
    bindField(list_.back(), parser);
  }
  void bindAbsentEntry() override { list_.emplace_back(); }

private:
  std::vector<Entry>& list_;
};

// A value under a name that no field has: read for its syntax, then dropped.
class SkipFrame final : public Frame {
public:
  explicit SkipFrame(bool isArray) : Frame(isArray) {}

  void bindMember(std::string_view, Parser& parser) override { parser.skipValue(); }
  void bindEntry(Parser& parser) override { parser.skipValue(); }
};

template <class Record>
void Parser::openRecord(Record& record, std::size_t offset) {
  push(std::make_unique<RecordFrame<Record>>(record), offset);
}

template <class Entry>
void Parser::openList(std::vector<Entry>& list, std::size_t offset) {
  push(std::make_unique<ListFrame<Entry>>(list), offset);
}

void Parser::push(std::unique_ptr<Frame> frame, std::size_t offset) {
  if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
    fail(offset, "arrays and objects are nested more than " + std::to_string(kMaxJsonDepth) +
                     " levels deep");
  }
  frames_.push_back(std::move(frame));
}

std::unique_ptr<JSONProcess> Parser::readDocument() {
  skipBlank();
  // A guard against running the text as a script, which some servers put
  // before their JSON.
  if (text_.substr(pos_, 5) == ")]}'\n") {
    pos_ += 5;
    skipBlank();
  }
  if (atEnd()) fail(pos_, "the document is empty: it holds no model");
  JsonValue root = nextValue();
  if (root.kind == ValueKind::Null) fail(root.offset, "the document holds null, not a model");
  if (root.kind != ValueKind::Object) {
    // Editors on Windows like to start a file with one; it is no white space.
    if (root.kind == ValueKind::String && root.text.substr(0, 3) == "\xEF\xBB\xBF") {
      fail(root.offset, "expected an object at the root but found " + describe(root) +
                            ", which starts with a byte-order mark: the model file must be UTF-8 without one");
    }
    failConversion(root, "an object at the root");
  }
  auto process = std::make_unique<JSONProcess>();
  openRecord(*process, root.offset);
  while (!frames_.empty()) {
    Frame& top = *frames_.back();
    if (top.isArray) {
      stepArray(top);
    } else {
      stepObject(top);
    }
  }
  while (!atEnd() && isWhite(text_[pos_])) ++pos_;
  if (!atEnd()) fail(pos_, "unexpected text after the model");
  return process;
}

// Reads up to the next member or entry of an open container: the closing
// bracket ends it (true), and after a member or entry a separator must come
// first. Leaves the next character in next.
bool Parser::closeOrSeparate(Frame& frame, char& next) {
  // Only the failures need the words, so they are chosen there.
  const char closing = frame.isArray ? ']' : '}';
  const std::string_view where = frame.isArray ? "an array" : "an object";
  skipBlank();
  expectMore(where);
  next = text_[pos_];
  if (next == closing) {
    ++pos_;
    frames_.pop_back();
    return true;
  }
  if (frame.started) {
    if (next != ',' && next != ';') {
      fail(pos_, frame.isArray ? "expected ',' or ']' after an array entry"
                               : "expected ',' or '}' after an object member");
    }
    ++pos_;
    frame.hasCurrent = false;
    skipBlank();
    expectMore(where);
    next = text_[pos_];
  }
  frame.started = true;
  return false;
}

// One member of an open object, or its end. A step that opens a nested value
// returns at once; the loop in readDocument goes on with the new frame.
void Parser::stepObject(Frame& frame) {
  char c = 0;
  if (closeOrSeparate(frame, c))
    return;
  const std::size_t nameStart = pos_;
  std::string_view name = (c == '"' || c == '\'') ? readQuoted(c) : readLiteral();
  if (name.empty() && c != '"' && c != '\'') fail(nameStart, "expected a member name");
  if (name.data() == scratch_.data()) {
    frame.keyCopy.assign(name);
    frame.key = frame.keyCopy;
  } else {
    frame.key = name;
  }
  frame.hasCurrent = true;
  skipBlank();
  expectMore("an object");
  c = text_[pos_];
  if (c == ':') {
    ++pos_;
  } else if (c == '=') {
    ++pos_;
    if (!atEnd() && text_[pos_] == '>') ++pos_;
  } else {
    fail(pos_, "expected ':' after the member name");
  }
  frame.bindMember(frame.key, *this);
}

// One entry of an open array, or its end. Separators with nothing between
// them, and one before the closing bracket, stand for absent entries.
void Parser::stepArray(Frame& frame) {
  char c = 0;
  if (closeOrSeparate(frame, c))
    return;
  frame.index = frame.entries++;
  frame.hasCurrent = true;
  if (c == ',' || c == ';') {
    frame.bindAbsentEntry();
    return;
  }
  if (c == ']') {  // only after a separator: an empty array closed above
    frame.bindAbsentEntry();
    ++pos_;
    frames_.pop_back();
    return;
  }
  frame.bindEntry(*this);
}

void Parser::skipValue() {
  JsonValue value = nextValue();
  if (value.kind == ValueKind::Object || value.kind == ValueKind::Array)
    push(std::make_unique<SkipFrame>(value.kind == ValueKind::Array), value.offset);
}

void Parser::skipBlankRun() {
  while (!atEnd()) {
    const char c = text_[pos_];
    if (isWhite(c)) {
      ++pos_;
      continue;
    }
    const bool slash = c == '/' && pos_ + 1 < text_.size();
    if (c == '#' || (slash && text_[pos_ + 1] == '/')) {
      while (!atEnd() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      continue;
    }
    if (slash && text_[pos_ + 1] == '*') {
      const std::size_t end = text_.find("*/", pos_ + 2);
      if (end == std::string_view::npos) fail(pos_, "a comment is not closed");
      pos_ = end + 2;
      continue;
    }
    return;
  }
}

JsonValue Parser::nextValue() {
  skipBlank();
  const std::size_t start = pos_;
  if (atEnd()) fail(start, "the text ends where a value is expected");
  const char c = text_[pos_];
  switch (c) {
    case '{': ++pos_; return {ValueKind::Object, {}, start};
    case '[': ++pos_; return {ValueKind::Array, {}, start};
    case '"':
    case '\'': return {ValueKind::String, readQuoted(c), start};
    default: break;
  }
  std::string_view literal = readLiteral();
  if (literal.empty()) fail(start, "expected a value but found " + quotedForMessage(text_.substr(start, 1)));
  if (kByteClasses.startsWord[static_cast<unsigned char>(literal[0])]) {
    if (equalsIgnoringCase(literal, "true")) return {ValueKind::True, literal, start};
    if (equalsIgnoringCase(literal, "false")) return {ValueKind::False, literal, start};
    if (equalsIgnoringCase(literal, "null")) return {ValueKind::Null, literal, start};
  }
  return {isJsonNumber(literal) ? ValueKind::Number : ValueKind::String, literal, start};
}

std::string_view Parser::readLiteral() {
  const std::size_t start = pos_;
  while (!atEnd() && !endsLiteral(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

// A quoted string without its quotes. Text without escapes is a view of the
// document; with escapes it is decoded into scratch_.
std::string_view Parser::readQuoted(char quote) {
  const std::size_t quoteAt = pos_;
  const std::size_t start = ++pos_;
  // The end of a run of plain bytes: the next quote or backslash, or the
  // end of the text. Most strings are names and ids of a few dozen bytes,
  // too short for a search to pay for its start, so the run is stepped over
  // a word of eight bytes at a time while the word holds neither byte.
  auto runEnd = [&](std::size_t from) {
    while (text_.size() - from >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + from, sizeof word);
      const std::uint64_t stops = bytesEqual(word, quote) | bytesEqual(word, '\\');
      if (stops != 0) {
        // In memory order the lowest bit is the first byte.
        if constexpr (std::endian::native == std::endian::little) {
          return from + static_cast<std::size_t>(std::countr_zero(stops)) / 8;
        }
        break;
      }
      from += sizeof word;
    }
    while (from < text_.size() && text_[from] != quote && text_[from] != '\\') ++from;
    return from;
  };
  std::size_t end = runEnd(start);
  if (end >= text_.size()) fail(quoteAt, "a string is not closed");
  if (text_[end] == quote) {
    pos_ = end + 1;
    return text_.substr(start, end - start);
  }
  scratch_.assign(text_.substr(start, end - start));
  pos_ = end;
  while (true) {
    if (atEnd()) fail(quoteAt, "a string is not closed");
    if (text_[pos_] == quote) {
      ++pos_;
      return scratch_;
    }
    if (text_[pos_] == '\\') {
      readEscape(quoteAt);
      continue;
    }
    end = runEnd(pos_);
    scratch_.append(text_.substr(pos_, end - pos_));
    pos_ = end;
  }
}

std::optional<char32_t> Parser::hexUnitAt(std::size_t pos) const {
  if (pos + 4 > text_.size()) return std::nullopt;
  char32_t unit = 0;
  for (std::size_t i = pos; i < pos + 4; ++i) {
    const char c = text_[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    unit = unit * 16 + digit;
  }
  return unit;
}

void Parser::readEscape(std::size_t stringStart) {
  const std::size_t escapeAt = pos_;
  if (pos_ + 1 >= text_.size()) fail(stringStart, "a string is not closed");
  const char c = text_[pos_ + 1];
  pos_ += 2;
  switch (c) {
    case '"': case '\\': case '/': case '\'': case '\n': scratch_ += c; return;
    case 'b': scratch_ += '\b'; return;
    case 'f': scratch_ += '\f'; return;
    case 'n': scratch_ += '\n'; return;
    case 'r': scratch_ += '\r'; return;
    case 't': scratch_ += '\t'; return;
    case 'u': break;
    default:
      fail(escapeAt, "invalid escape " + quotedForMessage(text_.substr(escapeAt, 2)));
  }
  std::optional<char32_t> unit = hexUnitAt(pos_);
  if (!unit) fail(escapeAt, "\\u must be followed by four hexadecimal digits");
  pos_ += 4;
  // A surrogate pair written as two escapes is one character; a lone half
  // is kept as it is.
  if (*unit >= 0xD800 && *unit <= 0xDBFF && pos_ + 1 < text_.size() && text_[pos_] == '\\' &&
      text_[pos_ + 1] == 'u') {
    std::optional<char32_t> low = hexUnitAt(pos_ + 2);
    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
      pos_ += 6;
      Utf8::append(scratch_, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
      return;
    }
  }
  Utf8::append(scratch_, *unit);
}

std::string Parser::path() const {
  std::vector<std::string> steps;
  for (const auto& frame : frames_) {
    if (!frame->hasCurrent) continue;
    steps.push_back(frame->isArray ? "[" + std::to_string(frame->index) + "]" : "." + shortForMessage(frame->key));
  }
  // A path as deep as the nesting limit would make a report of many
  // kilobytes; its two ends say where the value is.
  std::string out = "$";
  const std::size_t count = steps.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (count > 2 * kPathEndSteps && i == kPathEndSteps) {
      out += "...(" + std::to_string(count - 2 * kPathEndSteps) + " more)...";
      i = count - kPathEndSteps - 1;
      continue;
    }
    out += steps[i];
  }
  return out;
}

void Parser::fail(std::size_t offset, const std::string& message) const {
  if (offset > text_.size()) offset = text_.size();
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text_[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  // Columns count characters, not bytes: continuation bytes are skipped.
  std::size_t column = 1;
  for (std::size_t i = lineStart; i < offset; ++i)
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
  throw LintavoError("JsonParseError", "line " + std::to_string(line) + ", column " +
                                           std::to_string(column) + ", at " + path() + ": " +
                                           message);
}

}  // namespace

std::unique_ptr<JSONProcess> JsonReader::read(std::string_view text) {
  return Parser(text).readDocument();
}
