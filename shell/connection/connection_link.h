// The shell's link to the connection manager: the destinations the device
// knows, and the data connection to the one chosen in the settings,
// brought up in a nested message loop that ends on the manager's report,
// on a time-out or on WM_QUIT (which it posts again for the outer loop).
// UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/services/connection_manager.h"
#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"

// A destination as the connection manager names it.
struct ConnectionDestination {
  WideString description;
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal.
  WideString guid;
};
using DestinationList = std::vector<ConnectionDestination>;

// The destination text of no network at all: asking for it connects nothing.
inline constexpr const char16_t* kNoDestination = u"{00000000-0000-0000-0000-000000000000}";

// The registered message through which the manager reports a connection's
// state (wParam the status, lParam the attempt's tag).
UINT ConnectionEventMessage();

// Appends every destination of the manager, in its order, to an empty list;
// a list that holds destinations stays as it is.
void EnumerateDestinations(DestinationList& destinations);

std::u16string FormatGuidText(const GUID& guid);
// Reads the fixed positions of a 38-character GUID text; a character that
// is not a hexadecimal digit counts as 0, and a short text as zeros.
GUID ParseGuidText(WideStringView text);

class ConnectionHandle {
 public:
  static constexpr DWORD kDefaultTimeout = 60000;

  ConnectionHandle() = default;
  ~ConnectionHandle() { Release(); }
  ConnectionHandle(const ConnectionHandle&) = delete;
  ConnectionHandle& operator=(const ConnectionHandle&) = delete;

  // Gives the connection back to the manager (it may keep the line).
  void Release();
  bool IsConnected() const;

  // Brings up a connection to the destination, waiting for the manager's
  // report in a nested message loop that keeps the UI working, at most the
  // time-out. Answers whether the connection is up; the all-zero
  // destination answers true and connects nothing. Reports of an earlier
  // attempt (its time-out or a late status) are ignored.
  bool Establish(WideStringView destination, HWND window);

  // Establish when the connection is not up already; whether it is up.
  bool Connect(WideStringView destination, HWND window);

  // How long Establish waits for a report.
  void SetTimeout(DWORD milliseconds) { m_timeout = milliseconds; }

 private:
  static void OnTimeout(HWND window, UINT message, UINT_PTR id, DWORD time);

  HANDLE m_connection = nullptr;
  // No establishment waiting.
  bool m_done = true;
  // The tag of the attempt that is waiting; its reports carry it.
  std::uintptr_t m_attempt = 0;
  DWORD m_timeout = kDefaultTimeout;
};
