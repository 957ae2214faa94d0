// The built-in "STATIC" class: text (left, centred, right, without wrapping),
// bitmaps and icons, frames and filled rectangles, with Win32 style, message
// and notification values.
//
// An SS_BITMAP or SS_ICON static created with a window text shows the
// BITMAP or ICON resource that text names ("#10014" for id 10014, or a
// name), as a dialog template's control line does:
//   control STATIC "#10014" 13090 8 8 0 0 SS_BITMAP
// A bitmap is loaded at its own size, an icon at the system icon size
// (its own size with SS_REALSIZEIMAGE); the static takes the picture's
// size unless SS_CENTERIMAGE centres it in the static's own rectangle, and
// deletes it with itself. A name that loads nothing leaves the static
// empty (and says so on the standard error stream). STM_SETIMAGE replaces
// the picture and hands the previous one to the caller.
#pragma once

#include "platform/ui/windows.h"

// Static styles (the low five bits are the kind).
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_BLACKRECT = 0x00000004;
constexpr DWORD SS_GRAYRECT = 0x00000005;
constexpr DWORD SS_WHITERECT = 0x00000006;
constexpr DWORD SS_BLACKFRAME = 0x00000007;
constexpr DWORD SS_GRAYFRAME = 0x00000008;
constexpr DWORD SS_WHITEFRAME = 0x00000009;
constexpr DWORD SS_SIMPLE = 0x0000000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;
constexpr DWORD SS_OWNERDRAW = 0x0000000D;
constexpr DWORD SS_BITMAP = 0x0000000E;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr DWORD SS_NOPREFIX = 0x00000080;
constexpr DWORD SS_NOTIFY = 0x00000100;
constexpr DWORD SS_CENTERIMAGE = 0x00000200;
constexpr DWORD SS_REALSIZEIMAGE = 0x00000800;
constexpr DWORD SS_SUNKEN = 0x00001000;
constexpr DWORD SS_ENDELLIPSIS = 0x00004000;

// Static messages; the image kinds of STM_SETIMAGE and STM_GETIMAGE are
// IMAGE_BITMAP and IMAGE_ICON (windows.h).
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

// Notifications of an SS_NOTIFY static (high word of wParam in WM_COMMAND).
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;
constexpr WORD STN_ENABLE = 2;
constexpr WORD STN_DISABLE = 3;

namespace platform {

// Window procedure of the "STATIC" class.
LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
