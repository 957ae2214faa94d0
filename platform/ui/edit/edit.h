// The built-in "EDIT" window class: single-line and multi-line text fields
// with Win32 styles, messages and notifications.
//
// Behaviour worth knowing when driving one:
// - EN_UPDATE then EN_CHANGE follow every change, the user's, EM_REPLACESEL
//   and WM_SETTEXT alike; WM_SETTEXT with the text already shown changes
//   nothing (the undo step, selection and modify flag stay), so a program
//   that writes back what the user typed keeps the user's undo.
// - The text limit holds what the user types or pastes and EM_REPLACESEL;
//   WM_SETTEXT is not held to it. Text refused for the limit, or because a
//   field without ES_AUTOHSCROLL (ES_AUTOVSCROLL when multi-line) cannot
//   show it, is answered with EN_MAXTEXT.
// - ES_NUMBER refuses typed and pasted text that is not all digits, with a
//   beep. ES_PASSWORD fields never copy or cut their text.
// - Back deletes through WM_CHAR 8, which the message loop makes of
//   WM_KEYDOWN VK_BACK (what the soft-key bar hands on for the Back key).
// - WM_GETDLGCODE answers DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS,
//   plus DLGC_WANTALLKEYS for Enter in a multi-line ES_WANTRETURN edit
//   (and when asked without a message); a single-line edit leaves Up and
//   Down to the dialog, which moves to the next or previous field.
// - Colours come from the parent's WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when
//   read-only or disabled); a multi-line edit created with WS_VSCROLL keeps
//   the window's vertical scroll bar in step with its lines.
#pragma once

#include "platform/ui/windows.h"

constexpr const char16_t* WC_EDITW = u"EDIT";

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;  // wParam, lParam: DWORD* start, end (may be null); answers MAKELRESULT(start, end)
constexpr UINT EM_SETSEL = 0x00B1;  // wParam start, lParam end; start -1 removes the selection, end -1 is the end
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;  // wParam characters right, lParam lines down
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;  // wParam: whether it can be undone
constexpr UINT EM_GETLINE = 0x00C4;     // the first WORD of the buffer holds its size in characters
constexpr UINT EM_LIMITTEXT = 0x00C5;   // 0 sets the largest limit
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;  // 0 shows the text
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;  // wParam EC_ flags, lParam MAKELPARAM(left, right)
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// EM_SETMARGINS.
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
constexpr WPARAM EC_USEFONTINFO = 0xFFFF;

// Notifications sent to the parent in WM_COMMAND: MAKEWPARAM(id, code), lParam the edit.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

// Text limit of an edit nobody limited, and the most EM_LIMITTEXT can set.
constexpr UINT kEditDefaultLimit = 32767;
constexpr UINT kEditLargestLimit = 0x7FFFFFFE;

namespace platform {

// The window procedure of the "EDIT" class (registered as a built-in class).
LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
