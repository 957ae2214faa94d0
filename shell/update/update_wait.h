// Waiting on the UI thread for a handle (a reply's event, the installer's
// process) while the thread's messages keep being dispatched, so the
// program stays live. A WM_QUIT that arrives is posted again for the outer
// loop and ends the wait.
#pragma once

#include <functional>

#include "platform/sys/win_types.h"
#include "platform/ui/ui_types.h"

enum class WaitEnd { kSignalled, kQuit, kStopped, kFailed };

// Messages for `dialog` go through its dialog handling first (it may be
// null). The wait also ends (kStopped) when `stop` holds, asked before the
// first poll (with null) and after each message dispatched (with it).
using WaitStop = std::function<bool(const MSG* dispatched)>;
WaitEnd PumpUntilSignalled(HANDLE handle, HWND dialog, const WaitStop& stop);
// Never stops before the handle or a quit.
bool NeverStop(const MSG*);
