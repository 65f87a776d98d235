// JsonDate.cpp - writing and parsing the creation date.
#include "data/JsonDate.h"

#include <cstdint>

#include "errors/LintavoError.h"

namespace {

// Ten digits is the widest year the reader takes.
constexpr std::int64_t kMaxYear = 9'999'999'999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the date text; every step either consumes what it asks for
// or leaves the position unchanged and says no.
class DateCursor {
public:
  explicit DateCursor(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }

  bool take(char wanted) {
    if (atEnd()) return false;
    char c = text_[pos_];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != wanted) return false;
    ++pos_;
    return true;
  }

  // A run of digits whose length lies within [minDigits, maxDigits]; longer
  // runs are refused whole.
  std::optional<std::int64_t> number(std::size_t minDigits, std::size_t maxDigits) {
    std::size_t end = pos_;
    while (end < text_.size() && isDigit(text_[end])) ++end;
    std::size_t length = end - pos_;
    if (length < minDigits || length > maxDigits) return std::nullopt;
    std::int64_t value = 0;
    for (; pos_ < end; ++pos_) value = value * 10 + (text_[pos_] - '0');
    return value;
  }

  // A field of exactly two digits within [low, high]. It takes two digits
  // even when more follow, so a time may come straight after the day.
  bool field(int low, int high, int& out) {
    if (pos_ + 2 > text_.size() || !isDigit(text_[pos_]) || !isDigit(text_[pos_ + 1])) return false;
    const int value = (text_[pos_] - '0') * 10 + (text_[pos_ + 1] - '0');
    if (value < low || value > high) return false;
    pos_ += 2;
    out = value;
    return true;
  }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<std::int64_t> parseYear(DateCursor& cursor) {
  if (cursor.take('+')) return cursor.number(5, 10);
  if (cursor.take('-')) {
    std::optional<std::int64_t> magnitude = cursor.number(4, 10);
    // ISO-8601 knows no year minus zero.
    if (!magnitude || *magnitude == 0) return std::nullopt;
    return -*magnitude;
  }
  return cursor.number(4, 4);
}

bool parseTimeOfDay(DateCursor& cursor) {
  int hour = 0, minute = 0, second = 0;
  if (!cursor.field(0, 23, hour)) return false;
  if (!cursor.take(':') || !cursor.field(0, 59, minute)) return false;
  if (cursor.take(':')) {
    if (!cursor.field(0, 59, second)) return false;
    if (cursor.take('.') && !cursor.number(0, 9)) return false;
  }
  return true;
}

void appendPadded(std::string& out, std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

int JsonDate::daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

std::string JsonDate::serializeDate(const CalendarDate& date) {
  if (date.year < -kMaxYear || date.year > kMaxYear || date.month < 1 || date.month > 12 ||
      date.day < 1 || date.day > daysInMonth(date.year, date.month)) {
    throw LintavoError("InvalidDate", "the date " + std::to_string(date.year) + "-" +
                                          std::to_string(date.month) + "-" +
                                          std::to_string(date.day) + " has no calendar form");
  }
  std::string out;
  if (date.year > 9999) {
    out += '+';
    out += std::to_string(date.year);
  } else if (date.year < 0) {
    out += '-';
    appendPadded(out, -date.year, 4);
  } else {
    appendPadded(out, date.year, 4);
  }
  out += '-';
  appendPadded(out, date.month, 2);
  out += '-';
  appendPadded(out, date.day, 2);
  return out;
}

std::optional<CalendarDate> JsonDate::deserializeDate(std::string_view text) {
  DateCursor cursor(text);
  std::optional<std::int64_t> year = parseYear(cursor);
  int month = 0, day = 0;
  if (!year || !cursor.take('-') || !cursor.field(1, 12, month) || !cursor.take('-') ||
      !cursor.field(1, 31, day)) {
    return std::nullopt;
  }
  cursor.take(' ');
  cursor.take('T');
  if (!cursor.atEnd() && !cursor.take('Z')) {
    if (!parseTimeOfDay(cursor)) return std::nullopt;
    cursor.take('Z');
  }
  if (!cursor.atEnd()) return std::nullopt;
  int lastDay = daysInMonth(*year, month);
  return CalendarDate{*year, month, day < lastDay ? day : lastDay};
}
