// Time on the host clock: UTC for system time, the host's zone for local time.
#include "platform/sys/clock.h"

#include <chrono>
#include <ctime>

namespace {

constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr std::int64_t kEpochDifference = 11'644'473'600;  // seconds from 1601 to 1970

bool ValidSystemTime(const SYSTEMTIME& t) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
  int days = kDays[t.wMonth - 1] - (t.wMonth == 2 && !leap ? 1 : 0);
  return t.wDay <= days && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

ULONGLONG NowTicks() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto units = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(now);
  return static_cast<ULONGLONG>(units.count() + kEpochDifference * static_cast<std::int64_t>(kTicksPerSecond));
}

// The host zone's offset from UTC, in seconds, at the given UTC second.
std::int64_t LocalOffset(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

}  // namespace

ULONGLONG FileTimeToU64(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME U64ToFileTime(ULONGLONG value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

std::int64_t FileTimeToUnixSeconds(const FILETIME& time) {
  return static_cast<std::int64_t>(FileTimeToU64(time) / kTicksPerSecond) - kEpochDifference;
}

FILETIME UnixSecondsToFileTime(std::int64_t seconds) {
  std::int64_t since1601 = seconds + kEpochDifference;
  if (since1601 < 0) since1601 = 0;
  return U64ToFileTime(static_cast<ULONGLONG>(since1601) * kTicksPerSecond);
}

DWORD GetTickCount() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time) *time = U64ToFileTime(NowTicks());
}

void GetSystemTime(SYSTEMTIME* time) {
  if (!time) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* system, FILETIME* file) {
  if (!system || !file || !ValidSystemTime(*system)) return FALSE;
  std::int64_t days = DaysFromCivil(system->wYear, system->wMonth, system->wDay);
  std::int64_t seconds = days * 86400 + system->wHour * 3600 + system->wMinute * 60 + system->wSecond;
  ULONGLONG ticks = static_cast<ULONGLONG>(seconds + kEpochDifference) * kTicksPerSecond +
                    static_cast<ULONGLONG>(system->wMilliseconds) * 10'000;
  *file = U64ToFileTime(ticks);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* file, SYSTEMTIME* system) {
  if (!file || !system) return FALSE;
  ULONGLONG ticks = FileTimeToU64(*file);
  if (ticks >= 0x8000000000000000ULL) return FALSE;
  std::int64_t seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDifference;
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - days * 86400;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  system->wYear = static_cast<WORD>(year);
  system->wMonth = static_cast<WORD>(month);
  system->wDay = static_cast<WORD>(day);
  system->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  system->wHour = static_cast<WORD>(rest / 3600);
  system->wMinute = static_cast<WORD>(rest / 60 % 60);
  system->wSecond = static_cast<WORD>(rest % 60);
  system->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10'000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return FALSE;
  std::int64_t offset = LocalOffset(FileTimeToUnixSeconds(*utc));
  *local = U64ToFileTime(FileTimeToU64(*utc) + static_cast<ULONGLONG>(offset * static_cast<std::int64_t>(kTicksPerSecond)));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  if (!local || !utc) return FALSE;
  std::int64_t offset = LocalOffset(FileTimeToUnixSeconds(*local));
  *utc = U64ToFileTime(FileTimeToU64(*local) - static_cast<ULONGLONG>(offset * static_cast<std::int64_t>(kTicksPerSecond)));
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  ULONGLONG x = FileTimeToU64(*a), y = FileTimeToU64(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
