#include <gtest/gtest.h>

#include "platform/sys/clock.h"

namespace {

struct TimeCase {
  SYSTEMTIME system;
  std::int64_t unixSeconds;
};

TEST(ClockTest, SystemTimeAndFileTimeConvertBothWays) {
  const TimeCase cases[] = {
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 0},
      {{2000, 2, 2, 29, 12, 30, 15, 250}, 951827415},
      {{2038, 1, 2, 19, 3, 14, 8, 0}, 2147483648LL},
      {{1601, 1, 1, 1, 0, 0, 0, 0}, -11644473600LL},
      {{1999, 12, 5, 31, 23, 59, 59, 999}, 946684799},
  };
  for (const TimeCase& c : cases) {
    FILETIME file;
    ASSERT_TRUE(SystemTimeToFileTime(&c.system, &file));
    EXPECT_EQ(FileTimeToUnixSeconds(file), c.unixSeconds);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&file, &back));
    EXPECT_EQ(back.wYear, c.system.wYear);
    EXPECT_EQ(back.wMonth, c.system.wMonth);
    EXPECT_EQ(back.wDay, c.system.wDay);
    EXPECT_EQ(back.wDayOfWeek, c.system.wDayOfWeek);
    EXPECT_EQ(back.wHour, c.system.wHour);
    EXPECT_EQ(back.wMinute, c.system.wMinute);
    EXPECT_EQ(back.wSecond, c.system.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.system.wMilliseconds);
  }
  SYSTEMTIME bad = {2001, 2, 0, 29, 0, 0, 0, 0};
  FILETIME file;
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &file));
}

TEST(ClockTest, NowAgreesWithTheHostClockInUtc) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME file;
  ASSERT_TRUE(SystemTimeToFileTime(&now, &file));
  EXPECT_NEAR(static_cast<double>(FileTimeToUnixSeconds(file)), static_cast<double>(time(nullptr)), 2.0);
  DWORD first = GetTickCount();
  DWORD second = GetTickCount();
  EXPECT_LE(second - first, 1000u);
}

}  // namespace
