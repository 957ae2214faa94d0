// Menus: menu handles built by calls or loaded from the program's MENU
// resources, and pop-up menus tracked with the handset keys, with Win32
// names and values.
//
// MENU resource text (resources/data/MENU/<id>.menu, UTF-8), one entry a
// line; blank lines and lines starting with '#' are skipped; leading blanks
// are free (indent for the reader):
//
//   popup "Menu"                   a pop-up item; its items follow up to "end"
//     item 14005 "Favorites..."    a command item: id 1-65535 and its text
//     item 14014 "Back" grayed     flags after the text: grayed, checked, radio
//     separator
//     popup "Go"
//       item 14001 "Home"
//     end
//   end
//
// The lines at the outer level are the items of the loaded menu itself; a
// soft-key bar opens one of its pop-ups by position. Texts are in double
// quotes; \" \\ and \t are the only escapes.
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/resources.h"
#include "platform/ui/windows.h"

// Error numbers of the menu calls.
constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Item types and states (MF_ for the classic calls, MFT_/MFS_ for
// MENUITEMINFOW).
constexpr UINT MF_INSERT = 0x00000000;
constexpr UINT MF_CHANGE = 0x00000080;
constexpr UINT MF_APPEND = 0x00000100;
constexpr UINT MF_DELETE = 0x00000200;
constexpr UINT MF_REMOVE = 0x00001000;
constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_POPUP = 0x00000010;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;

// MENUITEMINFOW fields to get or set.
constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;    // check-mark pictures are not supported; must be null
  HBITMAP hbmpUnchecked;  // likewise
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;  // MFT_STRING: the text (get: a buffer of cch characters)
  UINT cch;           // get: buffer size in, text length out
};
using LPMENUITEMINFOW = MENUITEMINFOW*;
using LPCMENUITEMINFOW = const MENUITEMINFOW*;

// TrackPopupMenuEx.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;  // no WM_INITMENUPOPUP and no WM_COMMAND
constexpr UINT TPM_RETURNCMD = 0x0100;  // answer the chosen id instead of posting WM_COMMAND

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;  // the menu is kept off this screen rectangle where it fits
};
using LPTPMPARAMS = TPMPARAMS*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // destroys its pop-ups too
BOOL IsMenu(HMENU menu);
// With MF_POPUP the item id is the pop-up's HMENU (cast to UINT_PTR).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys the item's pop-up
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps the item's pop-up
// Both answer the item's previous MF_ state bits, or (DWORD)-1 when there is
// no such item. MF_BYCOMMAND items are found in pop-ups too.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);  // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // (UINT)-1 for a pop-up or no item
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);

// Loads MENU resource `name` (the text format above). A resource that does
// not parse fails with ERROR_INVALID_DATA; a missing one with
// ERROR_RESOURCE_NAME_NOT_FOUND.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);

// Shows the pop-up at (x, y) on the screen and runs its own message loop:
// Up and Down move the highlight over enabled items, Enter, Right or the
// first soft key chooses (or opens a pop-up item), Left and Back close one
// level, the second soft key closes all; a tap on an item chooses it and a
// tap elsewhere closes the menu. WM_INITMENUPOPUP goes to `owner` before a
// pop-up shows. Answers the chosen id with TPM_RETURNCMD (0 when none);
// otherwise posts WM_COMMAND with the id to `owner` and answers TRUE.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);

namespace platform {

// Builds a menu from MENU resource text. On a fault answers null and sets
// `error` to "line N: what is wrong"; nothing is left allocated.
HMENU ParseMenuText(std::string_view text, std::string* error);

}  // namespace platform
