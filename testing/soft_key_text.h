// The text of a soft-key bar's button by its index, as UTF-8, for tests
// that watch what the keys offer; empty when there is no such button.
#pragma once

#include <array>
#include <string>

#include "platform/sys/wide_string.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"

inline std::string SoftKeyText(HWND bar, int index) {
  std::array<char16_t, 64> text{};
  TBBUTTONINFOW button{};
  button.cbSize = sizeof button;
  button.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  button.pszText = text.data();
  button.cchText = static_cast<int>(text.size());
  SendMessageW(bar, TB_GETBUTTONINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
  return platform::ToUtf8(text.data());
}
