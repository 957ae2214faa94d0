// The window procedures of the shell's built-in classes: the pop-up menu
// ("#32768") and the soft-key menu bar ("menu_worker").
#pragma once

#include "platform/ui/windows.h"

namespace platform {

LRESULT PopupMenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MenuBarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
