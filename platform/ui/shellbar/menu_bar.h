// The handset shell's soft-key menu bar and full-screen windows, with the
// device's names and values: a bar of two soft keys along the bottom of
// the screen, each sending a command or opening a pop-up menu, the Back key
// taken over by a window, and dialogs sized to the work area above the bar.
//
// Bar resource (RCDATA, resources/data/RCDATA/<id>.bin, 16-bit little-endian
// words): the MENU resource id of the bar's menu (0 for none), the number of
// buttons (at most 2: left, right), then seven words a button: image index
// (65534 for none), command id, state (TBSTATE_ bits: 4 enabled, 8 hidden),
// style (16 plain, 24 with a pop-up), string id of the text (0 for none), 0,
// the pop-up's position in the menu (65535 for none).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/shellbar/menus.h"

// SHMENUBARINFO flags.
constexpr DWORD SHCMBF_EMPTYBAR = 0x0001;  // no resource: a bar without buttons
constexpr DWORD SHCMBF_HIDDEN = 0x0002;    // created hidden

struct SHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;  // the window the bar belongs to; commands go there
  DWORD dwFlags;
  UINT nToolBarId;  // the bar resource (RCDATA)
  HINSTANCE hInstRes;
  int nBmpId;      // button pictures are not supported: 0
  int cBmpImages;  // 0
  HWND hwndMB;     // out: the bar
  COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

// Buttons of the bar (toolbar records and messages).
constexpr int I_IMAGENONE = -2;
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_DROPDOWN = 0x08;  // the button opens its pop-up menu
constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;

constexpr DWORD TBIF_IMAGE = 0x00000001;
constexpr DWORD TBIF_TEXT = 0x00000002;
constexpr DWORD TBIF_STATE = 0x00000004;
constexpr DWORD TBIF_STYLE = 0x00000008;
constexpr DWORD TBIF_LPARAM = 0x00000010;  // a pop-up button's HMENU
constexpr DWORD TBIF_COMMAND = 0x00000020;
constexpr DWORD TBIF_SIZE = 0x00000040;
constexpr DWORD TBIF_BYINDEX = 0x80000000;  // wParam is the button's index, not its command

struct TBBUTTONINFOW {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPWSTR pszText;  // get: a buffer of cchText characters
  int cchText;
};
using LPTBBUTTONINFOW = TBBUTTONINFOW*;

// wParam is a command id unless a message says otherwise.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;   // lParam: LOWORD enable
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;    // lParam: LOWORD check
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;     // lParam: LOWORD hide
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_SETSTATE = WM_USER + 17;  // lParam: LOWORD the TBSTATE_ bits
constexpr UINT TB_GETSTATE = WM_USER + 18;  // -1 when there is no such button
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETBUTTONINFOW = WM_USER + 63;  // answers the index, -1 when none
constexpr UINT TB_SETBUTTONINFOW = WM_USER + 64;

// Messages to the bar.
constexpr UINT SHCMBM_GETSUBMENU = WM_USER + 401;  // lParam: a button's command id; answers its pop-up
constexpr UINT SHCMBM_GETMENU = WM_USER + 402;     // answers the bar's menu
// wParam: the key (VK_ESCAPE for Back); lParam: MAKELPARAM(mask, value) of
// SHMBOF_ bits. Answers the key's previous SHMBOF_ bits, so that sending the
// answer back as the value (with the same mask) restores them. With
// SHMBOF_NOTIFY the key reaches the bar's window as WM_HOTKEY (down, and up
// with MOD_KEYUP) with lParam MAKELPARAM(modifiers, key); with
// SHMBOF_NODEFAULT it no longer reaches the focused window.
constexpr UINT SHCMBM_OVERRIDEKEY = WM_USER + 403;
constexpr WORD SHMBOF_NODEFAULT = 0x0001;
constexpr WORD SHMBOF_NOTIFY = 0x0002;

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
// The bar made for `window`, or null.
HWND SHFindMenuBar(HWND window);
// Passes a Back key that arrived as WM_HOTKEY (MAKELPARAM(modifiers,
// VK_ESCAPE)) to the focused window as the Back-space key: WM_KEYDOWN
// VK_BACK (which the message loop translates into WM_CHAR 8) or, with
// MOD_KEYUP, WM_KEYUP VK_BACK, posted to it.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

// Full-screen dialogs.
constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;            // the work area
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;  // the work area (the title bar stays, the bar below)
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;            // there is no input panel: nothing to lower
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010;  // down to the bottom of the screen

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

BOOL SHInitDialog(PSHINITDLGINFO info);

// SHFullScreen: the title bar lies beneath top-level windows, so hiding it
// means covering it: SHFS_HIDETASKBAR stretches the window up to the top of
// the screen and SHFS_SHOWTASKBAR brings its top back to the work area.
// There is no input panel or start icon here; their flags are accepted.
constexpr DWORD SHFS_SHOWTASKBAR = 0x0001;
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_SHOWSIPBUTTON = 0x0004;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_SHOWSTARTICON = 0x0010;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;

BOOL SHFullScreen(HWND window, DWORD state);

namespace platform {

// One key of a bar made without a resource: the command it sends and its
// label. A key without a command is hidden: it shows nothing and does nothing.
struct SoftKey {
  int command = 0;
  std::u16string text;
};

// A bar of plain keys for `owner`, the left key first (at most two): the
// bar's window, or null when it cannot be made.
HWND CreateLabelledBar(HWND owner, const std::vector<SoftKey>& keys);

// SHCreateMenuBar from bar resource words in memory, with `menu` (taken
// over by the bar; may be null) in place of the resource's menu. A
// malformed resource fails with ERROR_INVALID_DATA.
BOOL CreateMenuBarFromData(SHMENUBARINFO* info, const BYTE* data, std::size_t size, HMENU menu);

}  // namespace platform
