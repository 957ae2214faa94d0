// Inside the platform layer: where input goes, whatever thread asks.
#pragma once

#include "platform/ui/windows.h"

namespace platform {

HWND InputFocusWindow();  // the focus window, else the active window
HWND CaptureWindow();
HWND ActiveWindow();

}  // namespace platform
