// The update schedule: day numbers against python's calendar, the stored
// date's form, and when the check is due.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "loading/settings/settings_store.h"
#include "shell/settings/registry_store.h"
#include "shell/startup/update_schedule.h"
#include "testing/peer_process.h"
#include "testing/temp_device.h"

namespace {

TEST(DayNumberTest, AgreesWithPythonOrdinals) {
  // The dates sit around leap days and the ends of years: 1900 and 2100 have no 29 February, 1600
  // and 2000 do. Year 9999 is the last one python's datetime accepts.
  const std::vector<CalendarDate> dates = {
      {1, 1, 1},      {1, 12, 31},   {4, 2, 29},     {100, 3, 1},    {400, 12, 31}, {1600, 2, 29},
      {1900, 2, 28},  {1900, 3, 1},  {2000, 2, 29},  {2000, 3, 1},   {2024, 12, 31}, {2026, 1, 1},
      {2100, 3, 1},   {9999, 12, 31}};
  // All dates go into one python run, which prints one ordinal per line in the order of the list,
  // so the loop below can read them back in step.
  std::string program = "import datetime\nfor y,m,d in [";
  for (const CalendarDate& date : dates) {
    program += "(" + std::to_string(date.year) + "," + std::to_string(date.month) + "," +
               std::to_string(date.day) + "),";
  }
  program += "]:\n  print(datetime.date(y,m,d).toordinal())\n";
  std::string output;
  ASSERT_EQ(RunCommand({Python(), "-c", program}, "", &output), 0);
  std::istringstream lines(output);
  for (const CalendarDate& date : dates) {
    std::int64_t ordinal = 0;
    ASSERT_TRUE(lines >> ordinal);
    // Python counts from 1 January of year 1 as day 1; the schedule's count starts a year earlier.
    EXPECT_EQ(UpdateSchedule::DayNumber(date) - 365, ordinal) << date.year << "." << date.month << "." << date.day;
  }
}

TEST(UpdateDateTest, OnlyThreeNumbersInTheirFormAreADate) {
  // The form is checked, not the calendar: 0.0.0 and a day 99 pass, a month 13 does not. Leading
  // zeros count as digits, so 03 is accepted.
  const std::pair<const char*, bool> cases[] = {
      {"2026.3.14", true}, {"0.0.0", true},    {"65535.12.99", true}, {"2026.03.04", true},
      {"", false},         {"2026.3", false},  {"2026.3.14x", false}, {"2026.3.14 ", false},
      {"2026.123.1", false}, {"2026.13.1", false}, {"65536.1.1", false}, {"a.b.c", false},
      {"2026.3.100", false}, {"-1.1.1", false}};
  for (const auto& [text, valid] : cases) {
    CalendarDate date;
    EXPECT_EQ(UpdateSchedule::ParseDate(text, date), valid) << text;
  }
}

class UpdateScheduleTest : public testing::Test {
 protected:
  // The settings are one object for the whole process, so defaults are loaded before each test and
  // again after it.
  void SetUp() override { settings_.LoadDefaults(); }
  void TearDown() override { settings_.LoadDefaults(); }
  std::string Stored() { return settings_.GetString(kSettingUpdateDate); }
  // Reads the registry instead of the settings in memory, which shows whether a save took place;
  // the text stays empty if none did.
  std::string Saved() {
    WideString text;
    registry_.ReadString(u"Settings", u"update/date", text, 100);
    return platform::ToUtf8(text);
  }

  TempDevice device_;
  RegistryStore registry_;
  // The schedule keeps a reference to the registry store, which is therefore declared before it
  // and outlives it.
  UpdateSchedule schedule_{registry_};
  SettingsStore& settings_ = SettingsStore::Instance();
  const CalendarDate today_{2026, 3, 14};
};

TEST_F(UpdateScheduleTest, FirstStartStoresZeroAndTheNextChecks) {
  settings_.SetInt(kSettingUpdatePeriodDays, 14);
  EXPECT_FALSE(schedule_.IsDue(today_));
  EXPECT_EQ(Stored(), "0.0.0");
  EXPECT_EQ(Saved(), "0.0.0");
  // The same day now counts as due, because the stored 0.0.0 skips the comparison of dates.
  EXPECT_TRUE(schedule_.IsDue(today_));
  EXPECT_EQ(Saved(), "2026.3.14");
}

TEST_F(UpdateScheduleTest, PeriodZeroIsNeverDue) {
  settings_.SetInt(kSettingUpdatePeriodDays, 0);
  settings_.SetString(kSettingUpdateDate, "0.0.0");
  EXPECT_FALSE(schedule_.IsDue(today_));
  // A period of zero returns before the date is looked at, so nothing is saved even though 0.0.0
  // alone would be due.
  EXPECT_EQ(Saved(), "");
}

TEST_F(UpdateScheduleTest, DueWhenThePeriodHasPassedOrTheDateLiesAhead) {
  struct Case {
    const char* stored;
    std::int32_t period;
    bool due;
  };
  // From 2026.3.1 to 2026.3.14 are 13 days: due with a period of 13, not yet with 14. The period
  // 2147483647 shows that adding it to a day number does not overflow.
  const Case cases[] = {
      {"2026.3.1", 14, false},       {"2026.3.1", 13, true},   {"2026.3.1", 15, false},
      {"2026.3.14", 1, false},       {"2026.3.15", 14, true},  {"2025.3.14", 365, true},
      {"2025.3.15", 365, false},     {"2026.3.13", 2147483647, false},
      {"1.1.1", 2147483647, false},  {"2026.2.28", 14, true}, {"2026.12.31", 30, true}};
  for (const Case& c : cases) {
    settings_.SetInt(kSettingUpdatePeriodDays, c.period);
    settings_.SetString(kSettingUpdateDate, c.stored);
    EXPECT_EQ(schedule_.IsDue(today_), c.due) << c.stored << " every " << c.period;
    // The stored date moves to today only when the check is due; otherwise the old text must
    // survive, or the period would start again at each start.
    EXPECT_EQ(Stored(), c.due ? "2026.3.14" : c.stored);
  }
}

}  // namespace
