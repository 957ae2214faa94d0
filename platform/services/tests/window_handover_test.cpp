// Finding another process's top-level window and handing it WM_COPYDATA:
// real processes (the helper program) on a private runtime folder, sockets
// left by ended processes, peers that never answer, malformed frames, and
// the windows of another device root, which are not seen.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

#include "platform/services/handover_channel.h"
#include "platform/services/tests/service_test_support.h"
#include "platform/services/window_handover.h"
#include "platform/sys/wide_string.h"

using namespace services_test;
using namespace std::chrono_literals;

namespace {

constexpr char kClass[] = "6BEDDA3F-21C3-4426-9B8C-049342A79DF9";
constexpr char16_t kClassW[] = u"6BEDDA3F-21C3-4426-9B8C-049342A79DF9";

class WindowHandOver : public ::testing::Test {
 protected:
  std::string SocketFolder() const { return platform::handover::SocketFolder().value_or(""); }

  // A window helper that has its windows up.
  std::unique_ptr<HelperProcess> StartFirst(const std::string& title = "Marlix", bool hang = false) {
    std::vector<std::string> args{"window", kClass, title};
    if (hang) args.push_back("hang");
    auto first = std::make_unique<HelperProcess>(args);
    EXPECT_EQ(first->Line(), "ready");
    return first;
  }

  // A bound UNIX socket in the socket folder under the name of process `pid`.
  int BindSocket(pid_t pid) {
    std::filesystem::create_directories(SocketFolder());
    std::filesystem::permissions(SocketFolder(), std::filesystem::perms::owner_all);
    const std::string path = platform::handover::SocketPath(SocketFolder(), pid);
    sockaddr_un address;
    EXPECT_TRUE(platform::handover::SocketAddress(path, address));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  PrivateDevice device_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(WindowHandOver, SecondStartHandsItsCommandLineToTheFirstAndEnds) {
  auto first = StartFirst();
  const std::string commandLine = "-mode=full -safe \"http://wap.example/ä ö\" wap.example/start";
  HelperProcess second({"handover", kClass, commandLine});
  EXPECT_EQ(second.Line(), "answer 1");
  EXPECT_EQ(second.Finish(), 1);
  EXPECT_EQ(first->Line(), "copydata 32980 " + commandLine);
  EXPECT_EQ(first->Finish(), 0);
  // The first instance took its socket away when it ended.
  EXPECT_FALSE(std::filesystem::exists(platform::handover::SocketPath(SocketFolder(), first->pid())));
}

TEST_F(WindowHandOver, WithoutARunningInstanceTheSecondStartFindsNothing) {
  HelperProcess second({"handover", kClass, "wap.example"});
  EXPECT_EQ(second.Line(), "none");
  EXPECT_EQ(second.Finish(), 0);
}

TEST_F(WindowHandOver, AnotherDeviceRootsWindowsAreNotSeen) {
  auto first = StartFirst();
  TempFolder other;
  device_.env.Set("MARLIX_ROOT", other.path);
  HelperProcess second({"handover", kClass, "wap.example"});
  EXPECT_EQ(second.Line(), "none");
  EXPECT_EQ(second.Finish(), 0);
  // Nor does the first hear of it.
  EXPECT_EQ(first->Finish(), 0);
  EXPECT_EQ(first->Line(), "");
}

TEST_F(WindowHandOver, FoldersAndSocketsAreTheUsersOnly) {
  auto first = StartFirst();
  EXPECT_EQ(Mode(SocketFolder()), 0700u);
  EXPECT_EQ(Mode(platform::handover::SocketPath(SocketFolder(), first->pid())), 0600u);
}

struct Search {
  const char16_t* className;
  const char16_t* title;
  bool found;
};

TEST_F(WindowHandOver, FindsTheWindowByClassAndTitleAsInsideTheProcess) {
  auto first = StartFirst();
  const Search searches[] = {
      {kClassW, nullptr, true},
      {kClassW, u"Marlix", true},
      {u"6bedda3f-21c3-4426-9b8c-049342a79df9", nullptr, true},  // classes compare without case
      {nullptr, u"Marlix", true},
      {kClassW, u"marlix", false},  // titles compare exactly
      {kClassW, u"Another", false},
      {u"NoSuchClass", nullptr, false},
  };
  for (const Search& search : searches) {
    HWND found = FindWindowW(search.className, search.title);
    EXPECT_EQ(found != nullptr, search.found) << platform::ToUtf8(search.className ? search.className : u"-") << " "
                                              << platform::ToUtf8(search.title ? search.title : u"-");
    if (found) {
      EXPECT_TRUE(platform::IsOtherProcessWindow(found));
    }
  }
  // The same window is answered with the same handle.
  EXPECT_EQ(FindWindowW(kClassW, u"Marlix"), FindWindowW(nullptr, u"Marlix"));
}

TEST_F(WindowHandOver, ForegroundRequestWithTheLowBitSetIsCarriedOut) {
  auto first = StartFirst();
  HWND window = FindWindowW(kClassW, u"Marlix");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1)));
  EXPECT_EQ(first->Line(), "active");
}

TEST_F(WindowHandOver, OnlyCopyDataWithinTheLimitCrosses) {
  auto first = StartFirst();
  HWND window = FindWindowW(kClassW, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  std::vector<char16_t> big(platform::handover::kMaxCopyDataBytes / 2 + 1, u'x');
  COPYDATASTRUCT data{7, DWORD(big.size() * 2), big.data()};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The largest payload and an empty one both arrive.
  big.pop_back();
  data.cbData = DWORD(big.size() * 2);
  auto line = std::async(std::launch::async, [&] { return first->Line(); });  // more than a pipe holds
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
  EXPECT_EQ(line.get(), "copydata 7 " + std::string(big.size(), 'x'));
  COPYDATASTRUCT empty{9, 0, nullptr};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 1);
  EXPECT_EQ(first->Line(), "copydata 9 ");
}

TEST_F(WindowHandOver, ASocketLeftByAnEndedProcessIsRemoved) {
  auto first = StartFirst();
  close(BindSocket(999999));  // bound, never listened on: nobody is there
  const std::string stale = platform::handover::SocketPath(SocketFolder(), 999999);
  const std::string other = SocketFolder() + "/notes.txt";
  std::ofstream(other) << "kept";
  ASSERT_TRUE(std::filesystem::exists(stale));
  EXPECT_NE(FindWindowW(kClassW, nullptr), nullptr);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(other));
  // A killed instance leaves its socket behind; the next search clears it.
  const std::string killed = platform::handover::SocketPath(SocketFolder(), first->pid());
  first->Kill();
  ASSERT_TRUE(std::filesystem::exists(killed));
  EXPECT_EQ(FindWindowW(kClassW, nullptr), nullptr);
  EXPECT_FALSE(std::filesystem::exists(killed));
}

TEST_F(WindowHandOver, APeerThatNeverAnswersIsPassedOverInBoundedTime) {
  const int mute = BindSocket(999998);
  ASSERT_EQ(listen(mute, 4), 0);  // connections wait, nobody reads them
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FindWindowW(kClassW, nullptr), nullptr);
  EXPECT_LT(SecondsSince(start), 4.0);
  // It is not removed (it may be busy), and a live instance beside it is found.
  EXPECT_TRUE(std::filesystem::exists(platform::handover::SocketPath(SocketFolder(), 999998)));
  auto first = StartFirst();
  start = std::chrono::steady_clock::now();
  EXPECT_NE(FindWindowW(kClassW, nullptr), nullptr);
  EXPECT_LT(SecondsSince(start), 4.0);
  close(mute);
}

TEST_F(WindowHandOver, AWindowThatNeverAnswersTimesTheSenderOut) {
  auto first = StartFirst("Marlix", true);
  HWND window = FindWindowW(kClassW, nullptr);
  ASSERT_NE(window, nullptr);
  const char16_t text[] = u"wap.example";
  COPYDATASTRUCT data{32980, sizeof text - 2, const_cast<char16_t*>(text)};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_EQ(first->Line(), "copydata 32980 wap.example");
  EXPECT_EQ(first->Finish(), 0);
}

TEST_F(WindowHandOver, AWindowWhoseProcessEndedIsGone) {
  auto first = StartFirst();
  HWND window = FindWindowW(kClassW, nullptr);
  ASSERT_NE(window, nullptr);
  first->Kill();
  const char16_t text[] = u"x";
  COPYDATASTRUCT data{1, 2, const_cast<char16_t*>(text)};
  EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(SetForegroundWindow(window));
}

TEST_F(WindowHandOver, AFrameAboveTheLimitIsRefusedUnreadAndServingGoesOn) {
  auto first = StartFirst();
  platform::handover::Connect outcome;
  const int fd =
      platform::handover::ConnectTo(platform::handover::SocketPath(SocketFolder(), first->pid()), outcome);
  ASSERT_GE(fd, 0);
  // A well-formed header for a copy-data body of 4 GiB.
  std::vector<std::uint8_t> frame = platform::handover::EncodeCopyData({});
  std::memset(frame.data() + 8, 0xFF, 4);
  ASSERT_TRUE(platform::handover::SendFrame(fd, frame, std::chrono::steady_clock::now() + 2s));
  platform::handover::Frame reply;
  EXPECT_EQ(platform::handover::ReceiveFrame(fd, std::chrono::steady_clock::now() + 5s, reply),
            platform::handover::Receive::Closed);
  close(fd);
  EXPECT_NE(FindWindowW(kClassW, nullptr), nullptr);
}

}  // namespace
