/*
 * Widens the narrow version text into a wide string, character by character.
 */
#include "shell/startup/version.h"

WideString GetVersionText() { return WideString(kVersionText, kVersionText + std::char_traits<char>::length(kVersionText)); }
