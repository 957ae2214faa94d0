#include "shell/push/push_date.h"

namespace {

constexpr std::size_t kDateChars = 31;

bool IsSeparator(char c) {
  return c == '-' || c == ':' || c == '.' || c == 'T' || c == 'Z' || c == 'S';
}

// Reads up to `digits` digits after blanks; 0 when none follow.
unsigned ReadNumber(const std::string& text, std::size_t* at, int digits) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  unsigned value = 0;
  for (int i = 0; i < digits && *at < text.size() && text[*at] >= '0' && text[*at] <= '9'; ++i, ++*at) {
    value = value * 10 + static_cast<unsigned>(text[*at] - '0');
  }
  return value;
}

}  // namespace

bool ReadPushDate(const std::string& text, FILETIME* time) {
  std::string blanked = text.substr(0, kDateChars);
  for (char& c : blanked) {
    if (IsSeparator(c)) c = ' ';
  }
  std::size_t at = 0;
  SYSTEMTIME fields{};
  fields.wYear = static_cast<WORD>(ReadNumber(blanked, &at, 4));
  fields.wMonth = static_cast<WORD>(ReadNumber(blanked, &at, 2));
  fields.wDay = static_cast<WORD>(ReadNumber(blanked, &at, 2));
  fields.wHour = static_cast<WORD>(ReadNumber(blanked, &at, 2));
  fields.wMinute = static_cast<WORD>(ReadNumber(blanked, &at, 2));
  fields.wSecond = static_cast<WORD>(ReadNumber(blanked, &at, 2));
  fields.wMilliseconds = static_cast<WORD>(ReadNumber(blanked, &at, 4));
  return SystemTimeToFileTime(&fields, time) != FALSE;
}
