// When the online-update check is due: every "update/period" days (0 or
// less: never), counted from the date kept in "update/date" as
// "year.month.day". A missing or unreadable date is stored as "0.0.0", so
// the check becomes due at the next start; a date later than today makes it
// due at once. Storing a date saves every setting to the registry.
#pragma once

#include <cstdint>

#include "platform/sys/wide_string.h"

class RegistryStore;

struct CalendarDate {
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
};

class UpdateSchedule {
 public:
  explicit UpdateSchedule(RegistryStore& registry) : m_registry(registry) {}

  // Against today's date (UTC). When due, today becomes the stored date.
  bool IsDue();
  bool IsDue(const CalendarDate& today);
  void StoreDate(const CalendarDate& date);

  // "%u.%u.%u" with a month and a day of at most two digits, nothing after
  // it; false for anything else and for a month past 12.
  static bool ParseDate(const char* text, CalendarDate& date);
  // The days from a fixed start, for any year the registry can hold.
  static std::int64_t DayNumber(const CalendarDate& date);

 private:
  RegistryStore& m_registry;
};
