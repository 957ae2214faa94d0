// The window manager: window classes, windows, per-thread message queues,
// cross-thread sends, timers, painting, focus and the handset screen's
// metrics, with Win32 names and semantics.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

// Classes. Names compare without case; a class registered again fails.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass);
int GetClassNameW(HWND window, LPWSTR name, int count);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Windows.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}
BOOL DestroyWindow(HWND window);  // only from the window's own thread
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);  // the parent of a child, the owner of a pop-up
// Moves a window (a child or a pop-up) into another window's client area,
// or with a null parent makes it a top-level window. Its rectangle keeps
// its numbers, now counted in the new parent's client area (on the screen
// for null); it goes on top of its new siblings and is drawn, clipped and
// hit-tested there as a child is, and destroyed with its new parent. Its
// style stays (a pop-up keeps WS_POPUP and its frame); a pop-up moved into
// a parent has no owner any more, and an active one hands activation to
// the parent's top-level window. Answers the previous parent (null, with
// GetLastError() 0, for a window that was top-level), or null on failure:
// ERROR_INVALID_WINDOW_HANDLE for a window or parent that does not exist,
// ERROR_INVALID_PARAMETER for a parent that is the window or lies inside it.
HWND SetParent(HWND window, HWND parent);
HWND GetWindow(HWND window, UINT relation);
BOOL IsChild(HWND parent, HWND window);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND window);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR text, int count);
int GetWindowTextLengthW(HWND window);

// Position, size, z-order and visibility. A window that is not a child,
// with WS_BORDER but not WS_DLGFRAME, has a one-pixel frame in the window
// frame colour (COLOR_WINDOWFRAME) around its client area; every other
// window's client area is the whole window, less its scroll bars (a
// caption shows in the handset's title bar, and controls draw their own
// WS_BORDER inside).
BOOL ShowWindow(HWND window, int command);  // answers whether it was visible
BOOL IsWindowVisible(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Grows a client rectangle to the window rectangle of that style: by the
// frame above; captions and menus (the soft-key bar) take no room in the
// window here.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
inline BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}
BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
HWND WindowFromPoint(POINT point);
BOOL EnableWindow(HWND window, BOOL enable);  // answers whether it was disabled
BOOL IsWindowEnabled(HWND window);

// Focus, activation and capture.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);  // the low bit of the handle may be set, as on the device
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Messages.
UINT RegisterWindowMessageW(LPCWSTR name);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL WaitMessage();
BOOL InSendMessage();
// Waits for the handles or for queue input of the kinds in wakeMask
// (answering WAIT_OBJECT_0 + count); messages sent from other threads are
// handled while it waits.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

// Timers. A timer without a window gets a fresh id; its procedure is
// called by DispatchMessage.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Painting.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// Window scroll bars (SB_HORZ, SB_VERT) along the right and bottom edges,
// outside the client area. A bar appears when its range needs it and goes
// when the page covers the whole range (unless SIF_DISABLENOSCROLL); taps
// on it arrive as WM_VSCROLL / WM_HSCROLL line and page requests.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);  // answers the position
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);  // answers the previous one
int GetScrollPos(HWND window, int bar);
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL ShowScrollBar(HWND window, int bar, BOOL show);

// Moves the client area's pixels (and, with SW_SCROLLCHILDREN, the child
// windows) by dx, dy; the uncovered part is invalidated with SW_INVALIDATE.
int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN region, LPRECT update,
                   UINT flags);
HDC GetDC(HWND window);  // null: the whole screen
int ReleaseDC(HWND window, HDC dc);

// Pictures from the program's BITMAP and ICON resources, which are PNG or
// BMP files (platform/sys/resources.h). The instance is not consulted (the
// program is one module); there are no system bitmaps or icons.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_SHARED = 0x8000;
// A bitmap (32 bits per pixel; where the picture is transparent it shows
// the system window colour) or an icon (its mask from the picture's alpha:
// pixels less than half opaque let the background through), stretched to
// width x height, nearest pixel. A width or height of 0 takes the
// picture's own, or for an icon with LR_DEFAULTSIZE the system icon size
// (SM_CXICON, SM_CYICON). Every bitmap here is a 32-bit one, so
// LR_CREATEDIBSECTION changes nothing. With LR_SHARED the same picture asked
// for again at the same size answers the same handle, which lives as long
// as the program (DeleteObject and DestroyIcon leave it). Null on failure:
// GetLastError() is 1814 (no such resource), ERROR_INVALID_DATA (it is not
// a picture that decodes) or ERROR_INVALID_PARAMETER (another type such as
// cursors, another LR_ flag, a negative size).
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
// LoadImageW(instance, name, IMAGE_BITMAP, 0, 0, 0): the caller deletes it.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED).
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

// Cursors and sounds.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The handset makes no sound here; each call is counted (MessageBeepCount).
BOOL MessageBeep(UINT kind);

// The handset screen.
int GetSystemMetrics(int index);
BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT winIni);

namespace platform {
// How many times MessageBeep has been called in this process, from any
// thread: a test compares two readings to see that a refused entry beeped.
unsigned MessageBeepCount();
}  // namespace platform
