#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/net/winsock.h"
#include "platform/sys/threads.h"

namespace {

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  }
  void TearDown() override { WSACleanup(); }

  static SOCKET Bound(int type, u_short& port) {
    SOCKET s = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
  }
};

struct Blocked {
  SOCKET socket;
  bool accept;
  std::atomic<int> result{1};
};

DWORD BlockOnSocket(LPVOID raw) {
  auto* blocked = static_cast<Blocked*>(raw);
  if (blocked->accept) {
    blocked->result = static_cast<int>(accept(blocked->socket, nullptr, nullptr));
  } else {
    char buffer[16];
    blocked->result = static_cast<int>(recv(blocked->socket, buffer, sizeof buffer, 0));
  }
  return 0;
}

// Linux leaves a thread blocked on a descriptor that another thread closes;
// closesocket must wake it.
TEST_F(WinsockTest, ClosingASocketWakesItsWaiter) {
  for (bool tcp : {false, true}) {
    u_short port;
    Blocked blocked;
    blocked.socket = Bound(tcp ? SOCK_STREAM : SOCK_DGRAM, port);
    blocked.accept = tcp;
    if (tcp) listen(blocked.socket, 4);
    HANDLE waiter = CreateThread(nullptr, 0, BlockOnSocket, &blocked, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(waiter, 100), WAIT_TIMEOUT);  // it really blocks
    EXPECT_EQ(closesocket(blocked.socket), 0);
    EXPECT_EQ(WaitForSingleObject(waiter, 5000), WAIT_OBJECT_0) << (tcp ? "accept" : "recv") << " was not woken";
    EXPECT_LE(blocked.result, 0);
    CloseHandle(waiter);
  }
}

TEST_F(WinsockTest, ErrorsUseWinsockNumbers) {
  u_short port;
  SOCKET unused = Bound(SOCK_STREAM, port);
  closesocket(unused);  // nothing listens on that port now
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(s);

  SOCKET udp = Bound(SOCK_DGRAM, port);
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(udp, FIONBIO, &on), 0);
  char buffer[4];
  EXPECT_EQ(recv(udp, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  u_long waiting = 99;
  EXPECT_EQ(ioctlsocket(udp, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0u);
  closesocket(udp);

  struct Case { int error; int expected; };
  for (Case c : {Case{EALREADY, WSAEALREADY}, Case{EISCONN, WSAEISCONN}, Case{ECONNABORTED, WSAECONNABORTED},
                 Case{ETIMEDOUT, WSAETIMEDOUT}, Case{EINVAL, WSAEINVAL}, Case{EINPROGRESS, WSAEWOULDBLOCK}})
    EXPECT_EQ(WsaErrorFromErrno(c.error), c.expected);
  WSASetLastError(WSAETIMEDOUT);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
}

}  // namespace
