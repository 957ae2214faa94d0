// The shell's execute function with the verb "Open": hands a URL or a device
// file to the configured handler program ($MARLIX_OPEN_HANDLER) as one
// argument, never through a shell. Without it nothing takes the text: a
// desktop's opener answers success even for an address it could only show
// in a text browser, so it is used only when named there.
#pragma once

#include "platform/sys/registry.h"
#include "platform/sys/win_types.h"
#include "platform/ui/ui_types.h"

constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x40;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x400;

// hInstApp on failure (a value above 32 means success).
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// The smallest record accepted: the size the device's callers fill in.
constexpr DWORD kShellExecuteInfoMinSize = 60;

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;        // "Open" (any case) or null; other verbs are refused
  LPCWSTR lpFile;        // a URL, or a device path ("\UPDATE\update.cab")
  LPCWSTR lpParameters;  // taken by programs only: not passed to a document's handler
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HICON hIcon;
  HANDLE hProcess;  // the handler's process with SEE_MASK_NOCLOSEPROCESS; close it
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// Whether a program takes texts for the "Open" verb on this machine.
bool HasOpenHandler();

// FALSE with the last error set when the handler is missing, cannot start,
// or (without SEE_MASK_NOCLOSEPROCESS) ends at once with a failure code:
// ERROR_NO_ASSOCIATION, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED (a device
// path that leaves the device root), ERROR_INVALID_PARAMETER, ERROR_NOT_SUPPORTED.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info);
