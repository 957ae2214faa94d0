// The About dialog: the program's picture, its name and version and the
// maker, with a single "Close" soft key.
#pragma once

#include "platform/sys/wide_string.h"

// The text shown: string 13092 with the version in place of its "%s".
WideString AboutText();
// Modal over the active window.
void ShowAbout();
