// Top-level windows across the processes of one device: the user's
// processes with the same device root (a device's windows are not seen from
// another's). A process that creates a top-level window answers, on a UNIX
// socket of its own in the device's folder, which only the user can open,
// which of its top-level windows has a class and title, and delivers
// WM_COPYDATA and foreground requests to them. FindWindowW, SendMessageW and
// SetForegroundWindow turn to these calls for windows that are not in the
// calling process.
#pragma once

#include "platform/ui/windows.h"

namespace platform {

// Starts answering other processes (once per process; later calls do
// nothing). The device is the one the process has when it publishes.
// Without a usable runtime folder nothing is published.
void PublishTopLevelWindows();

// A top-level window of another process of the device with the class (any
// when null; names compare as FindWindowW compares them) and the title (any
// when null): a handle of this process that stands for it, or null. Peers
// that do not answer in time are passed over; sockets left by processes that
// ended are removed.
HWND FindWindowInOtherProcess(LPCWSTR className, LPCWSTR windowName);

// Whether the handle came from FindWindowInOtherProcess.
bool IsOtherProcessWindow(HWND window);

// Sends to a window of another process. Only WM_COPYDATA carries across
// (its COPYDATASTRUCT's bytes are copied; wParam arrives as 0, since no
// window of this process means anything there); the answer is the window
// procedure's result. Fails with 0 and ERROR_INVALID_PARAMETER for other
// messages or a payload above the limit, ERROR_INVALID_WINDOW_HANDLE when
// the window or its process is gone, ERROR_TIMEOUT when it does not answer
// in time.
LRESULT SendMessageToOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Brings a window of another process to the foreground there.
BOOL SetOtherProcessForegroundWindow(HWND window);

}  // namespace platform
