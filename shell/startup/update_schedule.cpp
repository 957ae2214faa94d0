/*
 * Turns calendar dates into running day numbers, so that the question whether a period has passed
 * becomes a comparison of integers. The stored text is parsed first, then both dates are converted
 * and compared. Period and date come from the process-wide settings, and a changed date goes back
 * there before everything is saved through the registry reference. The question is thus not free
 * of effects: a due answer moves the stored date, and asking again on the same day gives false.
 */
#include "shell/startup/update_schedule.h"

#include <string>

#include "loading/settings/settings_store.h"
#include "platform/sys/clock.h"
#include "shell/settings/settings_persistence.h"

namespace {

// Days of the year before each month, the second row for leap years; the index is the month less
// one.
constexpr std::int64_t kDaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                             {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};

bool IsLeap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Division that rounds down, for the year before year 1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// Digits at `p`: at least one and at most `maxDigits`, the value at most `maxValue`.
bool ReadNumber(const char*& p, int maxDigits, std::uint32_t maxValue, std::uint32_t& value) {
  value = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    // Counting digits before adding them keeps the value within 32 bits: five digits give 99999 at
    // most.
    if (++digits > maxDigits) return false;
    value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
  }
  return digits > 0 && value <= maxValue;
}

}  // namespace

bool UpdateSchedule::ParseDate(const char* text, CalendarDate& date) {
  if (text == nullptr) return false;
  const char* p = text;
  // Parsed into a local, so that the caller's date stays untouched when the text is refused.
  CalendarDate read;
  // If the text ends early, the terminator fails the comparison with the dot and the function
  // returns before reading past it.
  if (!ReadNumber(p, 5, 65535, read.year) || *p++ != '.') return false;
  if (!ReadNumber(p, 2, 12, read.month) || *p++ != '.') return false;
  if (!ReadNumber(p, 2, 99, read.day) || *p != 0) return false;
  date = read;
  return true;
}

std::int64_t UpdateSchedule::DayNumber(const CalendarDate& date) {
  const std::int64_t year = date.year;
  const std::int64_t before = year - 1;
  // A parsed month may be 0, which would index before the table; it counts as January.
  const int month = date.month >= 1 && date.month <= 12 ? static_cast<int>(date.month) : 1;
  // For 2026.3.1 this gives 739490 + 506 - 20 + 5 + 59 + 1 = 740041.
  return 365 * year + FloorDiv(before, 4) - FloorDiv(before, 100) + FloorDiv(before, 400) +
         kDaysBefore[IsLeap(year) ? 1 : 0][month - 1] + date.day;
}

bool UpdateSchedule::IsDue() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return IsDue(CalendarDate{now.wYear, now.wMonth, now.wDay});
}

bool UpdateSchedule::IsDue(const CalendarDate& today) {
  const SettingsStore& settings = SettingsStore::Instance();
  const std::int64_t period = settings.GetInt(kSettingUpdatePeriodDays);
  if (period < 1) return false;
  CalendarDate stored;
  if (!ParseDate(settings.GetString(kSettingUpdateDate), stored)) {
    StoreDate(CalendarDate{});
    return false;
  }
  if (stored.year != 0 || stored.month != 0 || stored.day != 0) {
    const std::int64_t from = DayNumber(stored);
    const std::int64_t now = DayNumber(today);
    // The day from + period itself is already due. The sum is made in 64 bits, so a huge period
    // cannot wrap.
    if (now >= from && now < from + period) return false;
  }
  StoreDate(today);
  return true;
}

void UpdateSchedule::StoreDate(const CalendarDate& date) {
  const std::string text =
      std::to_string(date.year) + "." + std::to_string(date.month) + "." + std::to_string(date.day);
  SettingsStore::Instance().SetString(kSettingUpdateDate, text.c_str());
  SaveAllSettings(m_registry, "the date of the last update check");
}
