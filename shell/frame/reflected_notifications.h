// Notifications that child controls send to their parent, sent back to the
// control that sent them as the message number plus OCM__BASE (0x2000),
// with the same parameters, so that a control handles its own
// notifications: WM_COMMAND, WM_NOTIFY, the owner-drawing messages
// (WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM, WM_DELETEITEM), the
// key-to-item messages, WM_HSCROLL and WM_VSCROLL from a control (lParam
// names it) and the WM_CTLCOLOR* messages.
#pragma once

#include "platform/ui/ui_types.h"

// The control that sent a child notification to `parent`; null for other
// messages and for notifications that name no control of `parent` (menu
// commands, owner-drawn menus, the window's own scroll bars).
HWND NotifyingControl(HWND parent, UINT message, LPARAM lParam);

// Sends the notification back to its control; false (and nothing sent)
// when it is no child notification. `result` is the control's answer.
bool ReflectNotification(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
