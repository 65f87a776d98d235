// JsonDate.h - the text form of the model's creation date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/CalendarDate.h"

class JsonDate {
public:
  JsonDate() = delete;

  // The ISO-8601 calendar form YYYY-MM-DD. Years outside 0 to 9999 take the
  // sign that ISO-8601 asks for (+10000-01-01, -0044-03-15) so that
  // deserializeDate reads every written date back. Fails with a LintavoError
  // on a date that has no such form (month or day out of range, a year of
  // more than ten digits).
  static std::string serializeDate(const CalendarDate& date);

  // A date from text: a calendar date, then optionally a blank, the letter T,
  // a time of day (hh:mm, optionally :ss and a fraction) and the letter Z, in
  // that order and any letter case. The time is checked and dropped; a day
  // past the end of its month moves to the month's last day. Nothing when the
  // text does not fit.
  static std::optional<CalendarDate> deserializeDate(std::string_view text);

  static int daysInMonth(std::int64_t year, int month);
};
