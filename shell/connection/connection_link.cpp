#include "shell/connection/connection_link.h"

#include <cstdio>

#include "platform/ui/windows.h"

namespace {

constexpr std::size_t kGuidTextLength = 38;

// Attempts are told apart by a tag that also names their time-out timer
// on the window; the range keeps clear of the window's other timers.
std::uintptr_t NextAttemptTag() {
  static std::uintptr_t next = 0x434D0000;
  return ++next;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

std::uint32_t HexAt(WideStringView text, std::size_t position, std::size_t digits) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char16_t c = position + i < text.size() ? text[position + i] : u'0';
    value = (value << 4) | static_cast<std::uint32_t>(HexDigit(c));
  }
  return value;
}

}  // namespace

UINT ConnectionEventMessage() {
  static const UINT message = RegisterWindowMessageW(u"CM Event");
  return message;
}

std::u16string FormatGuidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return std::u16string(text, text + kGuidTextLength);
}

GUID ParseGuidText(WideStringView text) {
  GUID guid{};
  guid.Data1 = HexAt(text, 1, 8);
  guid.Data2 = static_cast<WORD>(HexAt(text, 10, 4));
  guid.Data3 = static_cast<WORD>(HexAt(text, 15, 4));
  guid.Data4[0] = static_cast<BYTE>(HexAt(text, 20, 2));
  guid.Data4[1] = static_cast<BYTE>(HexAt(text, 22, 2));
  for (std::size_t i = 0; i < 6; ++i) guid.Data4[2 + i] = static_cast<BYTE>(HexAt(text, 25 + 2 * i, 2));
  return guid;
}

void EnumerateDestinations(DestinationList& destinations) {
  if (!destinations.empty()) return;
  CONNMGR_DESTINATION_INFO info{};
  for (int index = 0; ConnMgrEnumDestinations(index, &info) == S_OK; ++index) {
    const std::u16string guid = FormatGuidText(info.guid);
    destinations.push_back({WideString(info.szDescription), WideString(guid.begin(), guid.end())});
  }
}

void ConnectionHandle::Release() {
  m_done = true;
  if (m_connection == nullptr) return;
  ConnMgrReleaseConnection(m_connection, 1);
  m_connection = nullptr;
}

bool ConnectionHandle::IsConnected() const {
  DWORD status = CONNMGR_STATUS_UNKNOWN;
  return m_connection != nullptr && ConnMgrConnectionStatus(m_connection, &status) == S_OK &&
         status == CONNMGR_STATUS_CONNECTED;
}

void ConnectionHandle::OnTimeout(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  PostMessageW(window, ConnectionEventMessage(), CONNMGR_STATUS_CONNECTIONFAILED, static_cast<LPARAM>(id));
}

bool ConnectionHandle::Establish(WideStringView destination, HWND window) {
  if (destination.size() != kGuidTextLength) return false;
  if (destination == kNoDestination) return true;
  Release();

  const UINT eventMessage = ConnectionEventMessage();
  m_attempt = NextAttemptTag();
  CONNMGR_CONNECTIONINFO info{};
  info.cbSize = sizeof info;
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP;
  info.dwPriority = CONNMGR_PRIORITY_USERINTERACTIVE;
  info.guidDestNet = ParseGuidText(destination);
  info.hWnd = window;
  info.uMsg = eventMessage;
  info.lParam = static_cast<LPARAM>(m_attempt);
  if (ConnMgrEstablishConnection(&info, &m_connection) != S_OK) {
    m_connection = nullptr;
    return false;
  }

  m_done = false;
  const UINT_PTR timer = SetTimer(window, m_attempt, m_timeout, OnTimeout);
  MSG msg;
  while (!m_done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The run loop waits for this too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (msg.message == eventMessage && msg.hwnd == window) {
      if (static_cast<std::uintptr_t>(msg.lParam) != m_attempt) continue;  // an earlier attempt's
      if (msg.wParam == CONNMGR_STATUS_CONNECTED) {
        m_done = true;
      } else if (msg.wParam != CONNMGR_STATUS_WAITINGCONNECTION) {
        Release();
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  m_done = true;
  if (timer != 0) KillTimer(window, m_attempt);
  SetForegroundWindow(window);
  return IsConnected();
}

bool ConnectionHandle::Connect(WideStringView destination, HWND window) {
  if (IsConnected()) return true;
  Establish(destination, window);
  return IsConnected();
}
