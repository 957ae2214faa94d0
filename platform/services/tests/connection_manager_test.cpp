// The connection manager: one destination, connected at once, the status
// told through the caller's registered message.
#include <gtest/gtest.h>

#include "platform/services/connection_manager.h"
#include "platform/ui/tests/test_window.h"

namespace {

CONNMGR_CONNECTIONINFO Request(HWND window, UINT message, const GUID& destination) {
  CONNMGR_CONNECTIONINFO info{};
  info.cbSize = 64;  // what the device's callers put there
  info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
  info.dwFlags = CONNMGR_FLAG_PROXY_HTTP | CONNMGR_FLAG_PROXY_WAP;
  info.dwPriority = 0x800;
  info.guidDestNet = destination;
  info.hWnd = window;
  info.uMsg = message;
  info.lParam = 77;
  return info;
}

TEST(ConnectionManager, EnumeratesTheInternetOnly) {
  CONNMGR_DESTINATION_INFO destination;
  ASSERT_EQ(ConnMgrEnumDestinations(0, &destination), S_OK);
  EXPECT_EQ(std::u16string(destination.szDescription), u"The Internet");
  EXPECT_TRUE(destination.guid == IID_DestNetInternet);
  EXPECT_EQ(ConnMgrEnumDestinations(1, &destination), E_FAIL);
  EXPECT_EQ(ConnMgrEnumDestinations(-1, &destination), E_FAIL);
}

TEST(ConnectionManager, EstablishedAtOnceAndToldThroughTheRegisteredMessage) {
  const UINT cmEvent = RegisterWindowMessageW(u"CM Event");
  std::vector<std::pair<WPARAM, LPARAM>> reports;
  ui_test::TestWindow window([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == cmEvent) reports.emplace_back(wp, lp);
    return DefWindowProcW(h, m, wp, lp);
  });
  CONNMGR_CONNECTIONINFO info = Request(window.hwnd, cmEvent, IID_DestNetInternet);
  HANDLE connection = nullptr;
  ASSERT_EQ(ConnMgrEstablishConnection(&info, &connection), S_OK);
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(reports.empty());  // posted, not sent
  ui_test::Drain();
  EXPECT_EQ(reports, (std::vector<std::pair<WPARAM, LPARAM>>{{CONNMGR_STATUS_CONNECTED, 77}}));
  DWORD status = 0;
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), S_OK);
  EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 1), S_OK);
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), E_INVALIDARG);  // released
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 1), E_INVALIDARG);
}

TEST(ConnectionManager, RefusesUnknownDestinationsAndShortRecords) {
  HANDLE connection = reinterpret_cast<HANDLE>(1);
  CONNMGR_CONNECTIONINFO unknown = Request(nullptr, 0, GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
  EXPECT_EQ(ConnMgrEstablishConnection(&unknown, &connection), E_INVALIDARG);
  EXPECT_EQ(connection, nullptr);
  CONNMGR_CONNECTIONINFO zero = Request(nullptr, 0, GUID{});
  EXPECT_EQ(ConnMgrEstablishConnection(&zero, &connection), E_INVALIDARG);
  CONNMGR_CONNECTIONINFO small = Request(nullptr, 0, IID_DestNetInternet);
  small.cbSize = 32;
  EXPECT_EQ(ConnMgrEstablishConnection(&small, &connection), E_INVALIDARG);
  // Without a destination the default one, without a window no message.
  CONNMGR_CONNECTIONINFO plain = Request(nullptr, 0, GUID{});
  plain.dwParams = 0;
  ASSERT_EQ(ConnMgrEstablishConnection(&plain, &connection), S_OK);
  DWORD status = 0;
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), S_OK);
  EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 0), S_OK);
}

TEST(ConnectionManager, AClosedWindowFailsTheRequest) {
  HWND gone;
  {
    ui_test::TestWindow window(nullptr);
    gone = window.hwnd;
  }
  CONNMGR_CONNECTIONINFO info = Request(gone, RegisterWindowMessageW(u"CM Event"), IID_DestNetInternet);
  HANDLE connection = nullptr;
  EXPECT_EQ(ConnMgrEstablishConnection(&info, &connection), E_FAIL);
  EXPECT_EQ(connection, nullptr);
}

}  // namespace
