// Inside the platform layer: where input goes, whatever thread asks.
#pragma once

#include "platform/ui/windows.h"

namespace platform {

HWND InputFocusWindow();  // the focus window, else the active window
HWND CaptureWindow();
HWND ActiveWindow();
// The window in front, whose title and soft keys the screen shows: the
// active window; while none is, the topmost shown window that could be.
HWND FrontWindow();

}  // namespace platform
