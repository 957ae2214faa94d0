/*
 * Converts HTTP dates between text and time_t, in UTC both ways. ParseHttpDate picks the layout
 * from the weekday name and what follows it, which fixes where the blank before the day or month
 * must be; the other fields are read at set offsets from that blank, after a length check. Both
 * outputs are written only once the whole date has matched. FormatHttpDate shares the short name
 * tables, whose order follows the numbering in struct tm.
 */
#include <cstdio>
#include <cstring>

#include "stack/wsp/header_encoder.h"
#include "stack/wsp/wsp_tables.h"
#include "stack/wsp/wsp_text.h"

namespace {

constexpr std::string_view kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kFullWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads n digits at s; false unless all are digits.
bool Digits(const char* s, int n, int* value) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    // The terminating 0 is no digit, so a text that ends early stops the loop here and leaves
    // *value unchanged.
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

bool Month(const char* s, int* month) {
  for (int i = 0; i < 12; ++i) {
    if (EqualsNoCaseAscii(kMonths[i], std::string_view(s, 3))) {
      *month = i;
      return true;
    }
  }
  return false;
}

// "hh:mm:ss" at s.
bool Clock(const char* s, struct tm* tm) {
  return Digits(s, 2, &tm->tm_hour) && s[2] == ':' && Digits(s + 3, 2, &tm->tm_min) &&
         s[5] == ':' && Digits(s + 6, 2, &tm->tm_sec);
}

bool IsDaySeparator(char c) { return c == '-' || c == ' '; }

enum class Layout { kRfc1123, kRfc850, kAsctime };

}  // namespace

int ParseHttpDate(const char** cursor, time_t* time) {
  if (!cursor || !*cursor || !time) return 0;
  const char* s = *cursor;
  size_t length = std::strlen(s);
  // Eleven characters are more than the longest weekday name and its comma, so the name tests and
  // s[blank] stay inside the text.
  if (length <= 10) return 0;

  Layout layout;
  size_t blank;  // index of the blank before the day (or month)
  if (s[3] == ',' || s[3] == ' ') {
    bool weekday = false;
    for (std::string_view day : kWeekdays) weekday = weekday || EqualsNoCaseAscii(day, {s, 3});
    if (!weekday) return 0;
    layout = s[3] == ',' ? Layout::kRfc1123 : Layout::kAsctime;
    blank = s[3] == ',' ? 4 : 3;
  } else {
    size_t nameLength = 0;
    for (std::string_view day : kFullWeekdays) {
      if (length > day.size() && EqualsNoCaseAscii(day, {s, day.size()})) nameLength = day.size();
    }
    if (nameLength == 0) return 0;
    layout = Layout::kRfc850;
    blank = nameLength + 1;  // behind the comma
  }
  if (blank >= length || s[blank] != ' ') return 0;
  const char* d = s + blank;
  size_t after = length - blank - 1;

  struct tm tm = {};
  const char* end;
  if (layout == Layout::kAsctime) {
    // Mon dd hh:mm:ss yyyy (the day's first digit may be a blank)
    if (after < 20 || !Month(d + 1, &tm.tm_mon) || d[4] != ' ') return 0;
    // A blank first digit becomes '0', so " 6" is read as "06".
    char day[2] = {d[5] == ' ' ? '0' : d[5], d[6]};
    if (!Digits(day, 2, &tm.tm_mday) || d[7] != ' ' || !Clock(d + 8, &tm) || d[16] != ' ' ||
        !Digits(d + 17, 4, &tm.tm_year)) {
      return 0;
    }
    tm.tm_year -= 1900;
    end = d + 21;
  } else {
    // The year's width comes from the text, not from `layout`: d[10] is the blank behind the year
    // in " 06-Nov-94 08:49:37 GMT", but the year's third digit in " 06 Nov 1994 08:49:37 GMT".
    bool twoDigitYear = after >= 10 && d[10] == ' ';
    size_t need = twoDigitYear ? 22 : 24;
    int yearDigits = twoDigitYear ? 2 : 4;
    if (after < need || !Digits(d + 1, 2, &tm.tm_mday) || !IsDaySeparator(d[3]) ||
        !Month(d + 4, &tm.tm_mon) || !IsDaySeparator(d[7]) ||
        !Digits(d + 8, yearDigits, &tm.tm_year)) {
      return 0;
    }
    const char* t = d + 8 + yearDigits;
    if (t[0] != ' ' || !Clock(t + 1, &tm) || t[9] != ' ' || std::strncmp(t + 10, "GMT", 3) != 0) {
      return 0;
    }
    // 00 to 50 mean 2000 to 2050, 51 to 99 mean 1951 to 1999.
    if (twoDigitYear) tm.tm_year += tm.tm_year < 51 ? 2000 : 1900;
    tm.tm_year -= 1900;
    end = t + 13;
  }
  // timegm works from the date and clock fields alone, so the weekday name need not agree with the
  // date.
  tm.tm_isdst = 0;
  *time = timegm(&tm);
  *cursor = end;
  return 1;
}

// 0 gives "Thu, 01 Jan 1970 00:00:00 GMT"; a time whose year does not fit struct tm gives an empty
// string.
std::string FormatHttpDate(uint64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!gmtime_r(&t, &tm)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %d %02d:%02d:%02d GMT", kWeekdays[tm.tm_wday].data(),
                tm.tm_mday, kMonths[tm.tm_mon].data(), tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return text;
}
