// The connection manager. This machine's network is always up, so by
// default it knows one destination, "The Internet", and a connection to it
// is established at once: the notification window is told
// CONNMGR_STATUS_CONNECTED through the caller's (registered) message, and
// the status query answers the same. A test may give it other destinations
// whose connections come up late, fail or never answer
// (connection_script.h); the status query then answers the last status
// told (CONNMGR_STATUS_WAITINGCONNECTION before the first).
#pragma once

#include "platform/gdi/imaging.h"  // HRESULT values
#include "platform/sys/win_types.h"
#include "platform/ui/ui_types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// The destination "The Internet".
inline constexpr GUID IID_DestNetInternet = {0x436EF144, 0xB4FB, 0x4863, {0xA0, 0x41, 0x8F, 0x90, 0x5A, 0x62, 0xC5, 0x72}};

constexpr int CONNMGR_MAX_DESC = 128;

struct CONNMGR_DESTINATION_INFO {
  GUID guid;
  WCHAR szDescription[CONNMGR_MAX_DESC];
  BOOL fSecure;
};

constexpr DWORD CONNMGR_PARAM_GUIDDESTNET = 0x1;
constexpr DWORD CONNMGR_FLAG_PROXY_HTTP = 0x1;
constexpr DWORD CONNMGR_FLAG_PROXY_WAP = 0x2;
constexpr DWORD CONNMGR_PRIORITY_USERINTERACTIVE = 0x8000;
constexpr DWORD CONNMGR_PRIORITY_HIPRIBKGND = 0x0200;

constexpr DWORD CONNMGR_STATUS_UNKNOWN = 0x00;
constexpr DWORD CONNMGR_STATUS_CONNECTED = 0x10;
constexpr DWORD CONNMGR_STATUS_DISCONNECTED = 0x20;
constexpr DWORD CONNMGR_STATUS_CONNECTIONFAILED = 0x21;
constexpr DWORD CONNMGR_STATUS_WAITINGCONNECTION = 0x40;

// The smallest record accepted: the size the device's callers fill in.
constexpr DWORD kConnectionInfoMinSize = 64;

struct CONNMGR_CONNECTIONINFO {
  DWORD cbSize;
  DWORD dwParams;
  DWORD dwFlags;
  DWORD dwPriority;
  BOOL bExclusive;
  BOOL bDisabled;
  GUID guidDestNet;  // with CONNMGR_PARAM_GUIDDESTNET; otherwise "The Internet"
  HWND hWnd;         // told of status changes, when given
  UINT uMsg;         // with wParam = the status and lParam = the record's lParam
  LPARAM lParam;
  ULONG ulMaxCost;
  ULONG ulMinRcvBw;
  ULONG ulMaxConnLatency;
};

// S_OK and the destination `index` (0, 1, ...); E_FAIL past the last one.
HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO* destination);
// The asynchronous form: the status arrives as a posted message. E_INVALIDARG
// for a record too small or an unknown destination.
HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO* info, HANDLE* connection);
HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD* status);
// `cache` (keep the line for a later request) makes no difference here.
HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cache);
