// The clipboard's Unicode text as UTF-8 for tests that copy: "(none)" when
// it holds no text, "(not open)" when another thread holds it open.
#pragma once

#include <string>

#include "platform/sys/wide_string.h"
#include "platform/ui/clipboard.h"

inline std::string ClipboardText() {
  if (!OpenClipboard(nullptr)) return "(not open)";
  std::string text = "(none)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = platform::ToUtf8(static_cast<const char16_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}
