// The dates of Service Indications (si-expires, created): the W3C form
// "2004-10-01T12:00:00Z" and the compact "20041001120000", always UTC.
#pragma once

#include <string>

#include "platform/sys/clock.h"

// Reads the first 31 characters of `text`: the separators - : . T Z S count
// as blanks; then year (up to 4 digits), month, day, hour, minute, second
// (up to 2 each) and milliseconds (up to 4), missing fields being 0. False
// when those fields do not form a valid date and time.
bool ReadPushDate(const std::string& text, FILETIME* time);
