// "Page Source View": the source text of the page shown, read-only, over
// the whole screen, with a single "Close" soft key.
#pragma once

#include <string>

#include "platform/ui/ui_types.h"

// `source` is the page's text in the system code page; empty shows an empty field.
void ShowPageSource(HWND owner, const std::string& source);
