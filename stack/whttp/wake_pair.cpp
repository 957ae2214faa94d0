/*
 * Builds the loopback pair by opening two sockets, reading back their ports with getsockname and
 * connecting them crosswise, so that each takes datagrams from the other only.
 */
#include "stack/whttp/wake_pair.h"

#include "stack/sys/sockets.h"

int MakeWakePair(WakePair* pair) {
  std::uint16_t firstPort = 0;
  std::uint16_t secondPort = 0;
  pair->send = SocketOpen("127.0.0.1", &firstPort, true);
  pair->wait = SocketOpen("127.0.0.1", &secondPort, true);
  if (pair->send == INVALID_SOCKET || pair->wait == INVALID_SOCKET) {
    CloseWakePair(pair);
    return -1;
  }
  sockaddr_in first{};
  sockaddr_in second{};
  socklen_t length = sizeof first;
  if (getsockname(pair->send, reinterpret_cast<sockaddr*>(&first), &length) != 0 ||
      (length = sizeof second, getsockname(pair->wait, reinterpret_cast<sockaddr*>(&second), &length)) != 0 ||
      connect(pair->send, reinterpret_cast<sockaddr*>(&second), sizeof second) != 0 ||
      connect(pair->wait, reinterpret_cast<sockaddr*>(&first), sizeof first) != 0) {
    CloseWakePair(pair);
    return -1;
  }
  return 0;
}

// Resetting both fields makes a second call harmless, as when a failed WHTTPBasic constructor has
// closed the pair before the destructor does.
void CloseWakePair(WakePair* pair) {
  if (pair->send != INVALID_SOCKET) closesocket(pair->send);
  if (pair->wait != INVALID_SOCKET) closesocket(pair->wait);
  pair->send = pair->wait = INVALID_SOCKET;
}
