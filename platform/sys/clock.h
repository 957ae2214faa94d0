// Time: tick counts, system time (UTC), local time, and conversions
// between SYSTEMTIME and FILETIME (100 ns units since 1 January 1601 UTC).
#pragma once

#include "platform/sys/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

DWORD GetTickCount();  // milliseconds since an arbitrary start, wrapping at 2^32
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* system, FILETIME* file);
BOOL FileTimeToSystemTime(const FILETIME* file, SYSTEMTIME* system);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Helpers for our own code: FILETIME as one 64-bit count, and Unix seconds.
ULONGLONG FileTimeToU64(const FILETIME& time);
FILETIME U64ToFileTime(ULONGLONG value);
std::int64_t FileTimeToUnixSeconds(const FILETIME& time);
FILETIME UnixSecondsToFileTime(std::int64_t seconds);
