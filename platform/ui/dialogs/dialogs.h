// Dialogs: templates, modal and modeless dialog windows of the class
// "#32770", the dialog manager's key handling, control helpers and message
// boxes, with Win32 names and values.
//
// Dialog templates
// ----------------
// A dialog template is a UTF-8 text file resources/data/DIALOG/<id>.dlg,
// compiled into the program as resource <id> of type RT_DIALOG(). The same
// text, NUL-terminated, is what DialogBoxIndirectParamW and
// CreateDialogIndirectParamW take (LockResource on the RT_DIALOG resource
// gives exactly that). One statement per line; blank lines and lines whose
// first non-blank character is '#' are ignored. Words are separated by
// blanks; a text is written in double quotes with the escapes \" \\ \n \t
// (an '&' stays in the text: the control shows the next letter as its
// mnemonic). Numbers are decimal (a leading '-' allowed) or hexadecimal
// with 0x. Keywords, class keywords and style names are matched exactly.
//
// Dialog statements (each at most once; `size` is required):
//   caption "<text>"        window text, shown in the handset's title bar
//   style <styles>          default WS_POPUP WS_CAPTION DS_MODALFRAME;
//                           WS_POPUP is added unless WS_CHILD is given
//   exstyle <styles>        WS_EX_ names
//   size <width> <height>   pixels, laid out for the 240x320 screen
//   landscape <width> <height>
//                           size on a landscape screen (320x240); optional
//   font <height>           pixel height of the system font for the dialog
//                           and its controls; optional (default: the system font)
//
// Control statement (any number, in tab and z order, top first):
//   control <class> "<text>" <id> <x> <y> <width> <height> [<styles>]
//           [landscape <x> <y> <width> <height>]
//   <class> is one of the keywords BUTTON EDIT STATIC LISTBOX COMBOBOX
//   msctls_updown32 SysListView32, or a program's own registered class in
//   double quotes ("ProgressView"). <id> is required, 0 to 65535, or -1
//   for a control nobody addresses (labels). Position and size are pixels
//   in the dialog's client area, for the 240x320 screen (x and y -4096 to
//   4096, sizes 0 to 4096; the dialog's size 1 to 4096). Every control gets
//   WS_CHILD | WS_VISIBLE; `NOT <name>` removes a bit (NOT WS_VISIBLE
//   creates a hidden control).
//
// <styles> is a list of style names or numbers, separated by blanks or '|'.
// Names: WS_ (window), WS_EX_ (extended, go to the extended style), DS_
// (dialog statement only), and per class BS_ (BUTTON), ES_ (EDIT), SS_
// (STATIC), LBS_ (LISTBOX), CBS_ (COMBOBOX), UDS_ (msctls_updown32), LVS_
// (SysListView32). A class's own names on another class, an unknown class
// keyword, an unknown name, a missing id or position, or a malformed line
// make the whole template fail with an error naming the file and line
// ("DIALOG/10115.dlg:7: unknown style ES_PASWORD"); nothing is created.
//
// Adapting to the screen: the template is drawn for a 240-pixel-wide work
// area. On a work area of another width, x and width of the dialog and of
// every control are scaled by (work area width / 240), y and height are
// kept. On a landscape screen (wider than tall, 320x240) a `landscape`
// size or position, where given, is used as written instead (no scaling).
// The dialog is never taller or wider than the work area (it is clipped to
// it); give landscape positions to a dialog taller than 190 pixels.
// MapDialogRect applies the same scaling to template coordinates.
//
// Example (a dialog that asks for a name):
//   caption "Name"
//   style WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER
//   size 224 104
//   control STATIC "&Name" -1 8 8 208 16
//   control EDIT "" 1001 8 26 208 20 WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL
//   control BUTTON "OK" 1 8 70 100 24 WS_TABSTOP | BS_DEFPUSHBUTTON
//   control BUTTON "Cancel" 2 116 70 100 24 WS_TABSTOP landscape 200 70 100 24
//
// The dialog manager
// ------------------
// IsDialogMessageW handles, unless the focused control claims the key in
// its WM_GETDLGCODE answer (lParam points at the key message): Tab and
// Shift+Tab, Up and Down move the focus to the next or previous WS_TABSTOP
// control (visible, enabled; wrapping); Left and Right move it within the
// control's WS_GROUP group; Enter presses the focused push button, ticks
// the focused check box or radio button, or else presses the default
// button (DM_GETDEFID: BS_DEFPUSHBUTTON, else IDOK); Back (Escape)
// sends IDCANCEL. The soft keys, when no soft-key bar has taken them, act
// as the dialog's own: F1 presses the default button, F2 sends IDCANCEL. A
// modal dialog that makes no bar of its own while it is initialised gets
// these two as its bar, labelled as the default and the Cancel buttons are
// (a key whose button the dialog lacks is blank and does nothing).
// DLGC_WANTARROWS claims the four arrows, DLGC_WANTTAB Tab,
// DLGC_WANTALLKEYS every key.
//
// A modal dialog disables its owner's top-level window while it runs and
// keeps handling messages sent from other threads. A WM_QUIT that arrives
// during a modal dialog ends the dialog with IDCANCEL (when EndDialog did
// not give another value) and is posted again for the outer loop.
#pragma once

#include "platform/sys/resources.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/windows.h"

// The text of a dialog template (see above); a pointer to it is passed
// where Win32 passes an in-memory template.
struct DLGTEMPLATE;
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// A dialog procedure answers TRUE for a message it handled (the result
// then lies in DWLP_MSGRESULT) and FALSE for the default handling. For
// WM_INITDIALOG, TRUE asks the dialog manager to focus the control in
// wParam (the first tab stop); FALSE means the procedure set the focus.
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Window-long slots of a dialog window.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = int(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + int(sizeof(DLGPROC));
constexpr int DWL_MSGRESULT = DWLP_MSGRESULT;
constexpr int DWL_DLGPROC = DWLP_DLGPROC;
constexpr int DWL_USER = DWLP_USER;
// Window extra bytes a class of dialog windows reserves (the slots above).
constexpr int DLGWINDOWEXTRA = DWLP_USER + int(sizeof(LONG_PTR));

// The dialog class.
inline constexpr const WCHAR* WC_DIALOG = u"#32770";

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
// DM_GETDEFID answers MAKELRESULT(id, DC_HASDEFID), or 0 without a default.
constexpr WORD DC_HASDEFID = 0x534B;

// Dialog and message box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

// Message box styles (MB_OK and the four icon kinds are in ui_types.h).
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_MODEMASK = 0x00003000;

// Modal dialogs: answer the EndDialog value, or -1 when the template is
// missing or malformed or the dialog cannot be created (the reason is
// written to the standard error stream and GetLastError is set).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
inline INT_PTR DialogBoxW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure) {
  return DialogBoxParamW(instance, templateName, owner, procedure, 0);
}
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param);
inline INT_PTR DialogBoxIndirectW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                  DLGPROC procedure) {
  return DialogBoxIndirectParamW(instance, dialogTemplate, owner, procedure, 0);
}

// Modeless dialogs: answer the dialog window (visible when its style has
// WS_VISIBLE), or null. The caller's message loop passes messages through
// IsDialogMessageW; DestroyWindow ends it.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM param);
inline HWND CreateDialogW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC procedure) {
  return CreateDialogParamW(instance, templateName, parent, procedure, 0);
}
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent, DLGPROC procedure,
                                LPARAM param);

// Ends a modal dialog with the result once the current message is handled
// (a modeless dialog is hidden). FALSE for a window that is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The dialog manager's handling of a message for the dialog or one of its
// controls; TRUE when it took the message (it is then fully handled).
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
// The default procedure of dialog windows, for classes of dialogs of one's
// own (registered with DLGWINDOWEXTRA bytes).
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {
// Whether a dialog procedure answers the message with its return value
// (the WM_CTLCOLOR* messages, WM_COMPAREITEM, WM_VKEYTOITEM,
// WM_CHARTOITEM, WM_INITDIALOG) rather than through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message);
}  // namespace platform

// Focus order: the next (or previous) WS_TABSTOP control after `control`,
// wrapping; the next (or previous) control of its WS_GROUP group.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Template coordinates (see above) to the dialog's pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// Control helpers (GetDlgItem and GetDlgCtrlID are in windows.h).
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count);
// Decimal text, with a leading '-' when `isSigned`; *translated tells
// whether the whole text was a number in range.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `checkId` and clears every other button from firstId to lastId.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// Moves a dialog over the middle of its owner's window (of the screen when
// it has none), kept on the screen; its size stays. The toolkit's
// CenterWindow, which dialogs call when they open.
BOOL CenterDialogOverOwner(HWND dialog);

// Back in the dialog's text field deletes the character before the caret
// while the field holds text, as in every text field of the handset; in an
// empty field it stays the dialog's Cancel. For the fields of a dialog
// whose soft-key bar does not hand Back on to the focused control.
void LetBackDeleteInField(HWND field);

// A message box drawn by the dialog manager itself: the text, one of the
// four icons, and the answers of the button set (MB_OK, MB_OKCANCEL,
// MB_YESNO, MB_YESNOCANCEL, MB_RETRYCANCEL, MB_ABORTRETRYIGNORE). Keys:
// Enter the highlighted answer (MB_DEFBUTTONn, else the first); Left and
// Right move the highlight, and so do Up and Down unless they scroll a
// text taller than the box; its soft-key bar: the first answer on the left
// key, the second on the right (blank for MB_OK); Back the cancelling
// answer (Cancel, else No, else OK; none for MB_ABORTRETRYIGNORE). A tap
// chooses an answer. The owner may be null; a null caption shows "Error".
// Answers IDOK, IDYES ... or 0 on failure.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
