// What the shell's windows and dialogs share: full-screen dialogs, the
// work area, soft-key bars made from the program's bar resources, the Back
// key taken over by a window, the shell's window classes, a control's font,
// a window's text, trimming, and making a folder path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

// Sizes the dialog to the work area (the title bar stays above it, the
// soft-key bar below).
void InitFullScreenDialog(HWND dialog);
RECT GetWorkArea();

// The soft-key bar of the window from bar resource `resourceId` (0: an
// empty bar). On success `bar` is the bar and, when asked for, `popup`
// the menu of its right key (null when it has none).
bool CreateSoftKeyBar(HWND window, UINT resourceId, HWND& bar, HMENU* popup = nullptr);
// The key at `index` (0 left, 1 right) sends `command` and shows `text`.
void SetSoftKey(HWND bar, int command, WideStringView text, int index);
// The text of string `stringId` on the key.
void SetSoftKey(HWND bar, int command, UINT stringId, int index);
// The Back key reaches the bar's window as WM_HOTKEY instead of going to
// the focused control; the window hands it on with SHSendBackToFocusWindow.
void OverrideBackKey(HWND bar);
// Whether a WM_HOTKEY's lParam names the Back key.
bool IsBackHotKey(LPARAM lParam);

// The full-screen frame of a read-only dialog: its soft-key bar holds only
// "Close" (command 2) on the right key. False when the bar cannot be made.
bool InitCloseOnlyDialog(HWND dialog);

// Registers the shell's window class of that name and procedure unless it
// is registered already; false when it cannot be.
bool EnsureWindowClass(const char16_t* name, WNDPROC procedure);

// A font of that height for the control; the caller deletes it.
HFONT SetDlgItemFont(HWND dialog, int controlId, int height);

// The window's text, at most `limit` characters of it.
WideString WindowText(HWND window, std::size_t limit = SIZE_MAX);
// The text without the white space at either end.
WideString TrimSpace(WideStringView text);

// Creates every missing folder of a device path ("\a\b\c"); true when the
// whole path exists as folders at the end (a file in a folder's place fails).
bool CreateDirectoryPath(WideStringView path);
