// CalendarDate.h - a calendar date without time of day, the type of JSONProcess.creation.
#pragma once

#include <cstdint>

struct CalendarDate {
  std::int64_t year = 1970;  // ISO years may carry up to ten digits
  int month = 1;             // 1 to 12
  int day = 1;               // 1 to the month's length

  // The current date in the local time zone.
  static CalendarDate today();

  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};
