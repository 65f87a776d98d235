// JsonWriter.cpp - compact model text with the HTML-safe escape table.
#include "data/JsonWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "data/JSONProcess.h"
#include "data/JsonDate.h"
#include "errors/LintavoError.h"

namespace {

// What each byte becomes inside a string: 0 copies it, 'u' writes \u00xx,
// 'L' marks the lead byte that U+2028 and U+2029 share, any other letter is
// the short escape after the reverse solidus.
constexpr std::array<char, 256> kEscapeOf = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  // Characters that could end a script or start markup when the text is
  // pasted into a page.
  for (unsigned char c : {'<', '>', '&', '=', '\''}) table[c] = 'u';
  table[0xE2] = 'L';
  return table;
}();

void appendUnicodeEscape(std::string& out, unsigned codeUnit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(codeUnit >> shift) & 0xF];
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

bool isPresent(const auto& field) { return static_cast<bool>(field); }

// Writes the runs of a long list on a few threads of their own and hands
// their texts over in list order. Thread k writes runs k, k + n, k + 2n ...
// into one buffer that it keeps, and starts its next run once the text of
// the last one was taken; so at most n runs are held, and no buffer changes
// hands.
class RunWriters {
public:
  using WriteRun = std::function<void(std::size_t run, std::string& text)>;

  // Fails with std::system_error, having started nothing, when the threads
  // cannot be had.
  RunWriters(std::size_t runs, WriteRun write) : runs_(runs), write_(std::move(write)) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4) - 1;
    workers_ = std::vector<Worker>(std::min(threads, runs));
    try {
      for (std::size_t k = 0; k < workers_.size(); ++k) workers_[k].thread = std::thread([this, k] { work(k); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~RunWriters() { stop(); }
  RunWriters(const RunWriters&) = delete;
  RunWriters& operator=(const RunWriters&) = delete;

  // The text of the next run, valid until the next call; rethrows the
  // failure of that run.
  const std::string& next() {
    std::unique_lock lock(mutex_);
    if (next_ != 0) {
      workers_[(next_ - 1) % workers_.size()].taken = true;
      changed_.notify_all();
    }
    Worker& worker = workers_[next_ % workers_.size()];
    changed_.wait(lock, [&] { return !worker.taken && worker.run == next_; });
    ++next_;
    if (worker.failure) std::rethrow_exception(worker.failure);
    return worker.text;
  }

private:
  struct Worker {
    std::thread thread;
    std::string text;
    std::exception_ptr failure;
    std::size_t run = static_cast<std::size_t>(-1);  // the run text holds
    bool taken = true;                                 // text may be overwritten
  };

  void work(std::size_t k) {
    Worker& worker = workers_[k];
    for (std::size_t run = k; run < runs_; run += workers_.size()) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || worker.taken; });
        if (stopped_) return;
      }
      std::exception_ptr failure;
      worker.text.clear();
      try {
        write_(run, worker.text);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        worker.failure = failure;
        worker.run = run;
        worker.taken = false;
      }
      changed_.notify_all();
      if (failure) return;
    }
  }

  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    for (Worker& worker : workers_) {
      if (worker.thread.joinable()) worker.thread.join();
    }
  }

  const std::size_t runs_;
  const WriteRun write_;
  std::vector<Worker> workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;  // the next run to hand over
  bool stopped_ = false;
};

// What goes before each member's value, in visiting order: the separator,
// the quoted name and the colon. Names are the same for every record of a
// type, so they are quoted once per type instead of once per record.
template <class Record>
const std::vector<std::string>& memberPrefixes() {
  static const std::vector<std::string> prefixes = [] {
    std::vector<std::string> list;
    const Record blank;
    Record::visitFields(blank, [&](std::string_view key, const auto&) {
      std::string prefix(1, ',');
      JsonWriter::appendQuoted(prefix, key);
      prefix += ':';
      list.push_back(std::move(prefix));
    });
    return list;
  }();
  return prefixes;
}

}  // namespace

void JsonWriter::appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const char escape = kEscapeOf[byte];
    if (escape == 0) continue;
    if (escape == 'L') {
      // U+2028 and U+2029 end a line in script text; bytes E2 80 A8 / A9.
      if (i + 2 >= text.size() || static_cast<unsigned char>(text[i + 1]) != 0x80) continue;
      const unsigned char last = static_cast<unsigned char>(text[i + 2]);
      if (last != 0xA8 && last != 0xA9) continue;
      out.append(text, runStart, i - runStart);
      appendUnicodeEscape(out, last == 0xA8 ? 0x2028 : 0x2029);
      i += 2;
      runStart = i + 1;
      continue;
    }
    out.append(text, runStart, i - runStart);
    if (escape == 'u') {
      appendUnicodeEscape(out, byte);
    } else {
      out += '\\';
      out += escape;
    }
    runStart = i + 1;
  }
  out.append(text, runStart, text.size() - runStart);
  out += '"';
}

std::string JsonWriter::write(const JSONProcess& process) {
  JsonWriter writer;
  writer.writeRecord(process);
  return std::move(writer.out_);
}

void JsonWriter::write(const JSONProcess& process, const Sink& sink) {
  JsonWriter writer;
  writer.sink_ = &sink;
  writer.out_.reserve(kPieceSize + kPieceSize / 2);
  writer.writeRecord(process);
  sink(writer.out_);
}

template <class Record>
void JsonWriter::writeRecord(const Record& record) {
  if constexpr (std::is_same_v<Record, JSONProcess>) {
    if (++modelDepth_ > kMaxModelDepth) {
      throw LintavoError("ModelTooDeep", "sub-processes are nested more than " +
                                             std::to_string(kMaxModelDepth) +
                                             " levels deep; the model cannot be written");
    }
  }
  out_ += '{';
  const std::vector<std::string>& prefixes = memberPrefixes<Record>();
  std::size_t index = 0;
  bool first = true;
  Record::visitFields(record, [&](std::string_view, const auto& field) {
    writeMember(prefixes[index++], field, first);
  });
  out_ += '}';
  if constexpr (std::is_same_v<Record, JSONProcess>) --modelDepth_;
}

template <class Field>
void JsonWriter::writeMember(std::string_view prefix, const Field& field, bool& first) {
  if (!isPresent(field)) return;
  // The first member of a record has no separator before it.
  if (first) prefix.remove_prefix(1);
  first = false;
  out_ += prefix;
  writeValue(field);
  if (sink_ && out_.size() >= kPieceSize) flushPiece();
}

void JsonWriter::flushPiece() {
  (*sink_)(out_);
  out_.clear();
}

void JsonWriter::writeValue(const Text& value) { appendQuoted(out_, *value); }

void JsonWriter::writeValue(const Int& value) { appendInteger(out_, *value); }

void JsonWriter::writeValue(const Long& value) { appendInteger(out_, *value); }

void JsonWriter::writeValue(const Flag& value) {
  out_ += *value ? std::string_view("true") : std::string_view("false");
}

void JsonWriter::writeValue(const std::optional<CalendarDate>& value) {
  appendQuoted(out_, JsonDate::serializeDate(*value));
}

template <class Record>
void JsonWriter::writeValue(const std::unique_ptr<Record>& value) {
  writeRecord(*value);
}

template <class Entry>
void JsonWriter::writeValue(const std::optional<std::vector<Entry>>& list) {
  out_ += '[';
  if (sink_ && list->size() > 2 * kEntriesAside) {
    writeEntriesAside(*list);
  } else {
    writeEntries(*list, 0, list->size());
  }
  out_ += ']';
}

template <class Entry>
void JsonWriter::writeEntries(const std::vector<Entry>& list, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (i != from) out_ += ',';
    if (isPresent(list[i])) {
      writeValue(list[i]);
    } else {
      out_ += "null";
    }
  }
}

template <class Entry>
void JsonWriter::writeEntriesAside(const std::vector<Entry>& list) {
  // Writing only reads the model, and each run has a writer of its own.
  const std::size_t runs = (list.size() + kEntriesAside - 1) / kEntriesAside;
  const int depth = modelDepth_;
  std::optional<RunWriters> writers;
  try {
    writers.emplace(runs, [&list, depth](std::size_t run, std::string& text) {
      JsonWriter writer;
      writer.modelDepth_ = depth;
      writer.out_.swap(text);
      const std::size_t from = run * kEntriesAside;
      writer.writeEntries(list, from, std::min(list.size(), from + kEntriesAside));
      writer.out_.swap(text);
    });
  } catch (const std::system_error&) {
    // No threads to be had: the list is written here.
    writeEntries(list, 0, list.size());
    return;
  }
  for (std::size_t run = 0; run < runs; ++run) {
    // A failure of a run comes out here, after every run before it was
    // handed over.
    if (run != 0) out_ += ',';
    out_ += writers->next();
    if (out_.size() >= kPieceSize) flushPiece();
  }
}
