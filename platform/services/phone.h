// The phone's make-call: hands the number to the program named by
// $MARLIX_PHONE_HANDLER as one argument, never through a shell. Without that
// program there is no phone on this machine. With PMCF_PROMPTBEFORECALLING
// the phone first asks the user in a message box that shows the number.
#pragma once

#include "platform/sys/win_types.h"

constexpr DWORD PMCF_DEFAULT = 0x1;
constexpr DWORD PMCF_PROMPTBEFORECALLING = 0x2;

constexpr LONG ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr LONG ERROR_CANCELLED = 1223;

struct PHONEMAKECALLINFO {
  DWORD cbSize;
  DWORD dwFlags;
  LPCWSTR pszDestAddress;  // the number to dial
  LPCWSTR pszAppName;
  LPCWSTR pszCalledParty;
  LPCWSTR pszComment;
};

// 0 when the handler took the number; ERROR_DEVICE_NOT_CONNECTED without a
// phone; ERROR_CANCELLED when the user said no; ERROR_INVALID_PARAMETER for
// a record too small or a number with characters no dial string has;
// ERROR_NO_ASSOCIATION when the handler failed.
LONG PhoneMakeCall(PHONEMAKECALLINFO* info);
