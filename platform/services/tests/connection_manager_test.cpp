// The connection manager: by default one destination, connected at once,
// the status told through the caller's registered message; scripted
// destinations whose requests come up late, fail or stay silent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/services/connection_manager.h"
#include "platform/services/connection_script.h"
#include "platform/services/tests/service_test_support.h"
#include "platform/sys/busy.h"
#include "testing/test_window.h"

namespace {

using Reports = std::vector<std::pair<WPARAM, LPARAM>>;

// Every test starts from the program's own destinations and leaves them so.
class ConnectionManager : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("MARLIX_CONNECTIONS", std::nullopt);
    platform::ResetConnectionScript();
  }
  void TearDown() override { platform::ResetConnectionScript(); }
  ScopedEnv env_;
};

// A window that records the reports of the "CM Event" message.
struct Listener {
  UINT message = RegisterWindowMessageW(u"CM Event");
  Reports reports;
  ui_test::TestWindow window{[this](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == message) reports.emplace_back(wp, lp);
    return DefWindowProcW(h, m, wp, lp);
  }};
  // Pumps until `count` reports came, or two seconds passed.
  void WaitFor(std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (reports.size() < count && std::chrono::steady_clock::now() < end) {
      ui_test::Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ui_test::Drain();
  }
};

constexpr GUID kWork = {0x0F2E5E3A, 0x7D3C, 0x4E7B, {0x9C, 0x4A, 0x2B, 0x8E, 0x1D, 0x6F, 0x5A, 0x10}};
constexpr char kInternetText[] = "The Internet={436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr char kWorkText[] = "Work={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}";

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

TEST_F(ConnectionManager, EnumeratesTheInternetOnly) {
  CONNMGR_DESTINATION_INFO destination;
  ASSERT_EQ(ConnMgrEnumDestinations(0, &destination), S_OK);
  EXPECT_EQ(std::u16string(destination.szDescription), u"The Internet");
  EXPECT_TRUE(destination.guid == IID_DestNetInternet);
  EXPECT_EQ(ConnMgrEnumDestinations(1, &destination), E_FAIL);
  EXPECT_EQ(ConnMgrEnumDestinations(-1, &destination), E_FAIL);
}

TEST_F(ConnectionManager, EstablishedAtOnceAndToldThroughTheRegisteredMessage) {
  Listener listener;
  CONNMGR_CONNECTIONINFO info = Request(listener.window.hwnd, listener.message, IID_DestNetInternet);
  HANDLE connection = nullptr;
  ASSERT_EQ(ConnMgrEstablishConnection(&info, &connection), S_OK);
  ASSERT_NE(connection, nullptr);
  EXPECT_TRUE(listener.reports.empty());  // posted, not sent
  ui_test::Drain();
  EXPECT_EQ(listener.reports, (Reports{{CONNMGR_STATUS_CONNECTED, 77}}));
  DWORD status = 0;
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), S_OK);
  EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 1), S_OK);
  EXPECT_EQ(ConnMgrConnectionStatus(connection, &status), E_INVALIDARG);  // released
  EXPECT_EQ(ConnMgrReleaseConnection(connection, 1), E_INVALIDARG);
}

TEST_F(ConnectionManager, RefusesUnknownDestinationsAndShortRecords) {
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

TEST_F(ConnectionManager, AClosedWindowFailsTheRequest) {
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

// Each request plays the next attempt, the last again and again; reports
// due later come on their own and keep a settle step waiting meanwhile.
TEST_F(ConnectionManager, ScriptedAttemptsPlayInTurn) {
  ASSERT_TRUE(platform::SetConnectionScript(std::string(kInternetText) + ":40 10@150,21,silent", nullptr));
  Listener listener;
  CONNMGR_CONNECTIONINFO info = Request(listener.window.hwnd, listener.message, IID_DestNetInternet);
  DWORD status = 0;

  HANDLE first = nullptr;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(ConnMgrEstablishConnection(&info, &first), S_OK);
  EXPECT_TRUE(platform::IsBusy());
  ASSERT_EQ(ConnMgrConnectionStatus(first, &status), S_OK);
  EXPECT_EQ(status, CONNMGR_STATUS_WAITINGCONNECTION);
  listener.WaitFor(2);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(listener.reports, (Reports{{CONNMGR_STATUS_WAITINGCONNECTION, 77}, {CONNMGR_STATUS_CONNECTED, 77}}));
  ConnMgrConnectionStatus(first, &status);
  EXPECT_EQ(status, CONNMGR_STATUS_CONNECTED);
  // The busy work ends just after the report is posted.
  for (int i = 0; i < 500 && platform::IsBusy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(platform::IsBusy());
  ConnMgrReleaseConnection(first, 1);

  for (DWORD expected : {CONNMGR_STATUS_CONNECTIONFAILED, CONNMGR_STATUS_WAITINGCONNECTION,
                         CONNMGR_STATUS_WAITINGCONNECTION}) {
    listener.reports.clear();
    HANDLE next = nullptr;
    ASSERT_EQ(ConnMgrEstablishConnection(&info, &next), S_OK);
    EXPECT_FALSE(platform::IsBusy());
    ui_test::Drain();
    ConnMgrConnectionStatus(next, &status);
    EXPECT_EQ(status, expected);
    EXPECT_EQ(listener.reports.size(), expected == CONNMGR_STATUS_CONNECTIONFAILED ? 1u : 0u);  // silent: nothing
    ConnMgrReleaseConnection(next, 1);
  }
}

TEST_F(ConnectionManager, AReleasedConnectionIsToldNothingMore) {
  ASSERT_TRUE(platform::SetConnectionScript(std::string(kInternetText) + ":40 10@100 21@100", nullptr));
  Listener listener;
  CONNMGR_CONNECTIONINFO info = Request(listener.window.hwnd, listener.message, IID_DestNetInternet);
  HANDLE connection = nullptr;
  ASSERT_EQ(ConnMgrEstablishConnection(&info, &connection), S_OK);
  EXPECT_TRUE(platform::IsBusy());
  ASSERT_EQ(ConnMgrReleaseConnection(connection, 1), S_OK);
  EXPECT_FALSE(platform::IsBusy());  // nothing left to come
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  ui_test::Drain();
  EXPECT_EQ(listener.reports, (Reports{{CONNMGR_STATUS_WAITINGCONNECTION, 77}}));
}

TEST_F(ConnectionManager, SeveralDestinationsEachWithTheirOwnCourse) {
  ASSERT_TRUE(platform::SetConnectionScript(std::string(kInternetText) + ":21;" + kWorkText, nullptr));
  CONNMGR_DESTINATION_INFO destination;
  ASSERT_EQ(ConnMgrEnumDestinations(0, &destination), S_OK);
  EXPECT_EQ(std::u16string(destination.szDescription), u"The Internet");
  ASSERT_EQ(ConnMgrEnumDestinations(1, &destination), S_OK);
  EXPECT_EQ(std::u16string(destination.szDescription), u"Work");
  EXPECT_TRUE(destination.guid == kWork);
  EXPECT_EQ(ConnMgrEnumDestinations(2, &destination), E_FAIL);
  Listener listener;
  for (const GUID& guid : {IID_DestNetInternet, kWork}) {
    CONNMGR_CONNECTIONINFO info = Request(listener.window.hwnd, listener.message, guid);
    HANDLE connection = nullptr;
    ASSERT_EQ(ConnMgrEstablishConnection(&info, &connection), S_OK);
    ConnMgrReleaseConnection(connection, 1);
  }
  listener.WaitFor(2);
  EXPECT_EQ(listener.reports, (Reports{{CONNMGR_STATUS_CONNECTIONFAILED, 77}, {CONNMGR_STATUS_CONNECTED, 77}}));
  // A new script starts counting requests again; a bad one changes nothing.
  std::string error;
  EXPECT_FALSE(platform::SetConnectionScript("Nowhere={bad}", &error));
  EXPECT_NE(error.find("is not a GUID"), std::string::npos);
  ASSERT_EQ(ConnMgrEnumDestinations(1, &destination), S_OK);
  ASSERT_TRUE(platform::SetConnectionScript("", nullptr));
  EXPECT_EQ(ConnMgrEnumDestinations(0, &destination), E_FAIL);
}

// The marlix program takes its destinations from the environment.
TEST_F(ConnectionManager, TheEnvironmentChoosesTheDestinations) {
  CONNMGR_DESTINATION_INFO destination;
  env_.Set("MARLIX_CONNECTIONS", std::string(kWorkText) + ":silent");
  platform::ResetConnectionScript();
  ASSERT_EQ(ConnMgrEnumDestinations(0, &destination), S_OK);
  EXPECT_EQ(std::u16string(destination.szDescription), u"Work");
  EXPECT_EQ(ConnMgrEnumDestinations(1, &destination), E_FAIL);
  CONNMGR_CONNECTIONINFO internet = Request(nullptr, 0, IID_DestNetInternet);
  HANDLE connection = nullptr;
  EXPECT_EQ(ConnMgrEstablishConnection(&internet, &connection), E_INVALIDARG);
  // A text that does not read leaves no destination, rather than a network that works.
  env_.Set("MARLIX_CONNECTIONS", "Work");
  platform::ResetConnectionScript();
  EXPECT_EQ(ConnMgrEnumDestinations(0, &destination), E_FAIL);
  env_.Set("MARLIX_CONNECTIONS", std::nullopt);
  platform::ResetConnectionScript();
  ASSERT_EQ(ConnMgrEnumDestinations(0, &destination), S_OK);
  EXPECT_EQ(std::u16string(destination.szDescription), u"The Internet");
}

TEST(ConnectionScript, ReadsDestinationsAttemptsAndReports) {
  std::vector<platform::ScriptedDestination> parsed;
  std::string error;
  ASSERT_TRUE(platform::ParseConnectionScript(
      std::string(" ") + kInternetText + " : 40 10@200 , 21,silent ; " + kWorkText + ";", parsed, &error))
      << error;
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].description, u"The Internet");
  EXPECT_TRUE(parsed[0].guid == IID_DestNetInternet);
  ASSERT_EQ(parsed[0].attempts.size(), 3u);
  ASSERT_EQ(parsed[0].attempts[0].size(), 2u);
  EXPECT_EQ(parsed[0].attempts[0][0].status, 0x40u);
  EXPECT_EQ(parsed[0].attempts[0][0].delay, 0u);
  EXPECT_EQ(parsed[0].attempts[0][1].status, 0x10u);
  EXPECT_EQ(parsed[0].attempts[0][1].delay, 200u);
  EXPECT_EQ(parsed[0].attempts[1].size(), 1u);
  EXPECT_TRUE(parsed[0].attempts[2].empty());
  EXPECT_EQ(parsed[1].description, u"Work");
  EXPECT_TRUE(parsed[1].guid == kWork);
  EXPECT_TRUE(parsed[1].attempts.empty());
}

TEST(ConnectionScript, RefusesTextThatBreaksTheForm) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string seventeen, seventeenReports = ":";
  for (int i = 0; i < 17; ++i) {
    char guid[64];
    std::snprintf(guid, sizeof guid, "D%d={%08X-0000-0000-0000-000000000000};", i, i);
    seventeen += guid;
    seventeenReports += "10 ";
  }
  std::string longName(128, 'n');
  const Case cases[] = {
      {"Work", "destination 1: expected NAME={GUID}"},
      {"={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}", "the name must have 1 to 127 characters"},
      {longName + "={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}", "the name must have"},
      {"Work={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A1}", "is not a GUID"},
      {"Work={0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A1G}", "is not a GUID"},
      {"Work=0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10", "is not a GUID"},
      {std::string(kWorkText) + ":", "an empty attempt"},
      {std::string(kWorkText) + ":40,,10", "destination 1: an empty attempt"},
      {std::string(kWorkText) + ":zz", "'zz' is not a status in hexadecimal"},
      {std::string(kWorkText) + ":123456789", "is not a status"},
      {std::string(kWorkText) + ":10@", "needs milliseconds"},
      {std::string(kWorkText) + ":10@3600001", "needs milliseconds"},
      {std::string(kWorkText) + ":10@-5", "needs milliseconds"},
      {std::string(kInternetText) + ";" + kWorkText + ";" + kWorkText, "destination 3: a second destination"},
      {seventeen, "destination 17: more than 16 destinations"},
      {std::string(kWorkText) + seventeenReports, "more than 16 reports in one attempt"},
  };
  for (const Case& c : cases) {
    std::vector<platform::ScriptedDestination> parsed(1);
    std::string error;
    EXPECT_FALSE(platform::ParseConnectionScript(c.text, parsed, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(parsed.size(), 1u);  // left as it was
  }
}

}  // namespace
