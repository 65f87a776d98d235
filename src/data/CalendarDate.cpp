// CalendarDate.cpp - the current local date.
#include "data/CalendarDate.h"

#include <ctime>

CalendarDate CalendarDate::today() {
  std::time_t now = std::time(nullptr);
  // The program runs on one thread, so the shared buffer of localtime is safe.
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return CalendarDate{};
  return CalendarDate{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}
