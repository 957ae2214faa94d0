// Code page conversions over iconv. Code page 0 (the system default) is UTF-8.
#pragma once

#include "platform/sys/win_types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

// Both answer the number of units written (or needed, when the output size
// is 0), and 0 on failure with GetLastError() set: ERROR_INVALID_PARAMETER
// for a code page the system does not know, ERROR_INSUFFICIENT_BUFFER,
// ERROR_NO_UNICODE_TRANSLATION for invalid input with MB_ERR_INVALID_CHARS.
// A length of -1 means a NUL-terminated input whose NUL is converted too.
// Invalid input otherwise becomes U+FFFD (to wide) or the default character (to narrow).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target,
                        int targetLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR target,
                        int targetLength, LPCSTR defaultChar, BOOL* usedDefaultChar);
BOOL IsValidCodePage(UINT codePage);
UINT GetACP();
