// The program's resources, compiled in from the files under resources/:
// the string table, RCDATA blobs, pictures and resources of named types
// (for example the default style sheet, type "CSS"). A BITMAP or ICON
// resource is a whole PNG or BMP file; LoadImageW (platform/ui/windows.h)
// turns it into a bitmap or an icon.
#pragma once

#include "platform/sys/win_types.h"

using HRSRC = HANDLE;
using HGLOBAL = HANDLE;

// An integer id or type in place of a name, as MAKEINTRESOURCE does.
inline LPCWSTR MAKEINTRESOURCEW(UINT id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id & 0xFFFF));
}
inline bool IS_INTRESOURCE(LPCWSTR value) {
  return (reinterpret_cast<std::uintptr_t>(value) >> 16) == 0;
}

inline LPCWSTR RT_BITMAP() { return MAKEINTRESOURCEW(2); }
inline LPCWSTR RT_ICON() { return MAKEINTRESOURCEW(3); }
inline LPCWSTR RT_MENU() { return MAKEINTRESOURCEW(4); }
inline LPCWSTR RT_DIALOG() { return MAKEINTRESOURCEW(5); }
inline LPCWSTR RT_STRING() { return MAKEINTRESOURCEW(6); }
inline LPCWSTR RT_RCDATA() { return MAKEINTRESOURCEW(10); }

// Copies string `id` into the buffer (truncated, always terminated) and
// answers its length; 0 when there is no such string. With a buffer size
// of 0 it stores a pointer to the read-only string in *buffer (cast to
// LPWSTR*) and answers the length, as the device does.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferSize);

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
