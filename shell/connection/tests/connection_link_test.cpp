// The data connection under scripted outcomes of the connection manager:
// at once, late, failed, silent, reports of an earlier attempt or for
// another window, and WM_QUIT while the connection comes up.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/services/connection_script.h"
#include "shell/connection/connection_link.h"
#include "testing/test_window.h"

namespace {

constexpr const char16_t* kInternet = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr const char* kInternetText = "{436EF144-B4FB-4863-A041-8F905A62C572}";
constexpr const char* kWorkText = "{0F2E5E3A-7D3C-4E7B-9C4A-2B8E1D6F5A10}";

class ConnectionLinkTest : public testing::Test {
 protected:
  void TearDown() override { platform::ResetConnectionScript(); }

  void Script(const std::string& attempts) {
    std::string error;
    ASSERT_TRUE(platform::SetConnectionScript(std::string("The Internet=") + kInternetText + attempts, &error))
        << error;
  }
  bool Establish() { return handle_.Establish(kInternet, window_.hwnd); }
  static bool QuitWaiting() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
  }
  static long long Millis(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
  }

  ui_test::TestWindow window_{[](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }, 0};
  ConnectionHandle handle_;
};

TEST_F(ConnectionLinkTest, ConnectsAtOnceAndAConnectionThatIsUpIsNotAskedForAgain) {
  Script(":10,21");
  EXPECT_TRUE(handle_.Connect(kInternet, window_.hwnd));
  // Up already: no second request, which would have failed.
  EXPECT_TRUE(handle_.Connect(kInternet, window_.hwnd));
  handle_.Release();
  EXPECT_FALSE(handle_.IsConnected());
  EXPECT_FALSE(handle_.Connect(kInternet, window_.hwnd));
}

TEST_F(ConnectionLinkTest, WaitingThenConnectedWithinTheLimit) {
  Script(":40 10@150");
  handle_.SetTimeout(2000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Establish());
  EXPECT_GE(Millis(start), 140);
  // The limit's timer went with the wait: nothing fails the connection later.
  ui_test::TestWindow idle([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }, 0);
  MSG msg;
  const auto after = std::chrono::steady_clock::now();
  while (Millis(after) < 2300) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, 0);
  }
  EXPECT_TRUE(handle_.IsConnected());
}

TEST_F(ConnectionLinkTest, FailureAndSilenceEndTheWaitUnconnected) {
  Script(":40 21@50,silent");
  handle_.SetTimeout(300);
  EXPECT_FALSE(Establish());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Establish());
  EXPECT_GE(Millis(start), 290);
  EXPECT_LT(Millis(start), 5000);
  EXPECT_FALSE(handle_.IsConnected());
}

TEST_F(ConnectionLinkTest, ReportOfAnEarlierAttemptIsIgnored) {
  Script(":40 10@100");
  // A time-out of an attempt that had already succeeded, still queued.
  PostMessageW(window_.hwnd, ConnectionEventMessage(), 0x21, 7);
  EXPECT_TRUE(Establish());
}

TEST_F(ConnectionLinkTest, ReportForAnotherWindowIsDispatchedAndTheWaitGoesOn) {
  Script(":40 10@200");
  std::vector<WPARAM> seen;
  ui_test::TestWindow other(
      [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == ConnectionEventMessage()) seen.push_back(w);
        return DefWindowProcW(h, m, w, l);
      },
      0);
  PostMessageW(other.hwnd, ConnectionEventMessage(), 0x21, 0);
  EXPECT_TRUE(Establish());
  EXPECT_EQ(seen, std::vector<WPARAM>{0x21});
}

TEST_F(ConnectionLinkTest, QuitWhileWaitingEndsTheWaitAndReachesTheOuterLoop) {
  Script(":silent");
  handle_.SetTimeout(10000);
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(3);
  });
  ASSERT_NE(timer, 0u);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Establish());
  EXPECT_LT(Millis(start), 5000);
  EXPECT_TRUE(QuitWaiting());
}

TEST_F(ConnectionLinkTest, MalformedAndEmptyDestinations) {
  Script("");
  EXPECT_FALSE(handle_.Establish(u"{436EF144}", window_.hwnd));
  EXPECT_TRUE(handle_.Establish(kNoDestination, window_.hwnd));
  EXPECT_FALSE(handle_.IsConnected());
  EXPECT_FALSE(handle_.Connect(kNoDestination, window_.hwnd));
}

TEST(ConnectionDestinationsTest, ListedInTheManagersOrderOnce) {
  std::string error;
  ASSERT_TRUE(platform::SetConnectionScript(std::string("Work=") + kWorkText + ";The Internet=" + kInternetText, &error))
      << error;
  DestinationList list;
  EnumerateDestinations(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(platform::ToUtf8(list[0].description), "Work");
  EXPECT_EQ(platform::ToUtf8(list[0].guid), kWorkText);
  EXPECT_EQ(platform::ToUtf8(list[1].guid), kInternetText);
  list.resize(1);
  EnumerateDestinations(list);
  EXPECT_EQ(list.size(), 1u);
  platform::ResetConnectionScript();
}

TEST(GuidTextTest, FixedPositionsWithForeignCharactersAsZero) {
  const GUID guid = ParseGuidText(u"{436ef144-B4FB-4863-A041-8F905A62C572}");
  EXPECT_EQ(platform::ToUtf8(FormatGuidText(guid)), kInternetText);
  const GUID odd = ParseGuidText(u"{43xEF144-B4FB-4863-A041-8F905A62C5zz}");
  EXPECT_EQ(platform::ToUtf8(FormatGuidText(odd)), "{430EF144-B4FB-4863-A041-8F905A62C500}");
  EXPECT_EQ(platform::ToUtf8(FormatGuidText(ParseGuidText(u"{4"))), "{40000000-0000-0000-0000-000000000000}");
}

}  // namespace
