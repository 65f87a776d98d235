// JsonWriter.h - the compact JSON text of a model, as the model file holds it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/CalendarDate.h"
#include "data/Nullable.h"

class JSONProcess;

// Writes records as objects with their keys in declaration order, absent
// fields left out at every depth, no white space, and strings escaped so that
// the text is safe to embed in HTML.
class JsonWriter {
public:
  // Fails with a LintavoError of kind "ModelTooDeep" when sub-processes nest
  // deeper than kMaxModelDepth, which keeps the writer's recursion bounded.
  static std::string write(const JSONProcess& process);

  // Receives the text in order, in pieces that together make the whole.
  using Sink = std::function<void(std::string_view piece)>;
  // The same text handed over in pieces of about kPieceSize bytes, so that a
  // large model never sits in memory twice. A piece only ends after a whole
  // member, so it never splits a character. On a failure the pieces given so
  // far are an incomplete text.
  static void write(const JSONProcess& process, const Sink& sink);
  static constexpr std::size_t kPieceSize = std::size_t{1} << 20;
  // Lists given to a sink that are longer than this are written on several
  // threads, kEntriesAside entries to a thread.
  static constexpr std::size_t kEntriesAside = 256;

  // A string literal with its quotes, escaped as the model file needs.
  static void appendQuoted(std::string& out, std::string_view text);

private:
  JsonWriter() = default;

  template <class Record>
  void writeRecord(const Record& record);
  // prefix: the separator, quoted name and colon that go before the value.
  template <class Field>
  void writeMember(std::string_view prefix, const Field& field, bool& first);

  void writeValue(const Text& value);
  void writeValue(const Int& value);
  void writeValue(const Long& value);
  void writeValue(const Flag& value);
  void writeValue(const std::optional<CalendarDate>& value);
  template <class Record>
  void writeValue(const std::unique_ptr<Record>& value);
  template <class Entry>
  void writeValue(const std::optional<std::vector<Entry>>& list);
  // The entries [from, to) of a list, separated by commas.
  template <class Entry>
  void writeEntries(const std::vector<Entry>& list, std::size_t from, std::size_t to);
  // The same for a long list given to the sink: runs of entries are written
  // on other threads at once and handed over in order.
  template <class Entry>
  void writeEntriesAside(const std::vector<Entry>& list);
  void flushPiece();

  std::string out_;
  const Sink* sink_ = nullptr;  // null keeps the whole text in out_
  int modelDepth_ = 0;
};
