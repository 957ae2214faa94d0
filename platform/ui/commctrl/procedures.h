// Window procedures of the common control classes, for the built-in class table.
#pragma once

#include "platform/ui/windows.h"

namespace platform {

LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
