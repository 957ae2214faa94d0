// The program's version, as the About dialog, the update check and
// `marlix --version` show it.
#pragma once

#include "platform/sys/wide_string.h"

inline constexpr const char* kVersionText = "4.1.8.227";

WideString GetVersionText();
