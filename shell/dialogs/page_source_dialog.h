// "Page Source View": the source text of the page shown, read-only, over
// the whole screen, with a single "Close" soft key.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

// Empty `source` shows an empty field.
void ShowPageSource(HWND owner, const WideString& source);
