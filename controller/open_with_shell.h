// Hands a file or URL to the platform shell's "Open" verb.
#pragma once

#include "platform/sys/wide_string.h"

// True when the shell accepted the text; `parameters` may be null.
bool OpenWithShell(const WideString& file, const char16_t* parameters);
