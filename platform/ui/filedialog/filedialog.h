// The open-file and save-file dialogs over the device file system (device
// paths such as "\My Documents\a.txt", always below the device root), with
// Win32 names and values.
//
// The dialog lists the folders (shown with a trailing "\") and then the files
// of the current folder that match the chosen filter, and has a name field
// below the list. Keys: Up and Down choose a row (a file's name goes into the
// name field; Down on the last row moves to the field, Up in the field back
// to the list); Enter or the left soft key (F1) opens the chosen folder or
// takes the chosen file (in the name field: the typed name, which may also
// name a folder); Back deletes a character in a name field that holds text,
// and otherwise goes to the parent folder, or at the device root cancels;
// the right soft key (F2) cancels. A double tap on a row acts as Enter. A
// typed name may not hold "\", "/", ":", "*", "?", "\"", "<", ">", "|" or
// control characters, nor be "." or "..".
#pragma once

#include "platform/ui/windows.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;          // sizeof(OPENFILENAMEW)
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;        // pairs "text\0pattern[;pattern]\0", ended by "\0"
  LPWSTR lpstrCustomFilter;   // not used
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;         // 1-based; 0 takes the first pair. Set to the pair used.
  LPWSTR lpstrFile;           // in: initial name or path; out: the chosen path
  DWORD nMaxFile;             // characters, terminator included
  LPWSTR lpstrFileTitle;      // out (optional): the chosen name
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;    // device folder to start in
  LPCWSTR lpstrTitle;         // caption; null: "Open" or "Save As"
  DWORD Flags;
  WORD nFileOffset;           // out: where the name starts in lpstrFile
  WORD nFileExtension;        // out: where the extension starts (0 when none)
  LPCWSTR lpstrDefExt;        // added (after a ".") to a typed name without extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;     // not supported: must be null
  LPCWSTR lpTemplateName;     // not used
};
using LPOPENFILENAMEW = OPENFILENAMEW*;
// The shell's extended open dialog: the same fields, then its own flags and
// the order of the list. Folders always come first; names sort A to Z;
// dates and sizes sort newest or largest first, or the other way round with
// OFN_SORTORDER_ASCENDING.
struct OPENFILENAMEEXW : OPENFILENAMEW {
  DWORD ExFlags;      // list views of the device's shell: one list here, accepted
  DWORD dwSortOrder;  // OFN_SORTORDER_ values
};
using LPOPENFILENAMEEXW = OPENFILENAMEEXW*;
constexpr DWORD OFN_SORTORDER_AUTO = 0;  // by name
constexpr DWORD OFN_SORTORDER_DATE = 1;
constexpr DWORD OFN_SORTORDER_NAME = 2;
constexpr DWORD OFN_SORTORDER_SIZE = 3;
constexpr DWORD OFN_SORTORDER_ASCENDING = 0x00010000;
// The size of the extended structure on the device; accepted besides sizeof.
constexpr DWORD OPENFILENAMEEX_SIZE_DEVICE = 84;

// The structure size older callers pass (the same fields on the device); accepted too.
constexpr DWORD OPENFILENAME_SIZE_VERSION_400W = 76;

// Flags. The dialog has no read-only box and no current folder to change,
// so OFN_HIDEREADONLY and OFN_NOCHANGEDIR are accepted as they are; a typed
// name never holds a folder path, so the path always exists.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  // save: ask before replacing a file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;       // not supported: fails with CDERR_NOHOOK
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;   // not supported: fails with CDERR_INITIALIZATION
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;  // out: the extension is not lpstrDefExt
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;    // open: only an existing file is taken
constexpr DWORD OFN_EXPLORER = 0x00080000;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Control ids of the dialog's list and name field.
constexpr int lst1 = 0x0460;
constexpr int edt1 = 0x0480;

// TRUE with the chosen path in lpstrFile; FALSE when the user cancelled
// (CommDlgExtendedError 0) or on failure (its code; with
// FNERR_BUFFERTOOSMALL the first character of lpstrFile holds the size
// needed, terminator included).
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
BOOL GetOpenFileNameExW(LPOPENFILENAMEEXW ofn);
// The failure code of the calling thread's last file dialog; 0 after a
// success or a cancel.
DWORD CommDlgExtendedError();
