#include "stack/sys/sockets.h"

#include <cstring>

#include "platform/sys/clock.h"

namespace {

bool g_socketLibraryStarted = false;

int LastSocketError() {
  const int e = WSAGetLastError();
  return e != 0 ? e : WSAEINVAL;
}

}  // namespace

int SocketLibraryStart() {
  if (g_socketLibraryStarted) return 0;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 19;
  g_socketLibraryStarted = true;
  return 0;
}

int SocketLibraryStop() {
  if (WSACleanup() != 0) return 19;
  g_socketLibraryStarted = false;
  return 0;
}

bool SocketLibraryStarted() { return g_socketLibraryStarted; }

SOCKET SocketOpen(const char* localAddress, std::uint16_t* port, bool datagram) {
  const SOCKET s = socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, datagram ? IPPROTO_UDP : IPPROTO_TCP);
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port != nullptr ? *port : 0);
  if (localAddress != nullptr && localAddress[0] != '\0') {
    if (inet_pton(AF_INET, localAddress, &address.sin_addr) != 1) {
      closesocket(s);
      return INVALID_SOCKET;
    }
  } else {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  }
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  if (port != nullptr) *port = SocketLocalPort(s);
  return s;
}

SOCKET SocketOpenClient(const char* localAddress) {
  // Binding to port 0 first would make the system search its whole port
  // range for one no socket holds, TIME_WAIT ones included, at every
  // request; connect picks a port per destination instead.
  if (localAddress != nullptr && localAddress[0] != '\0') return SocketOpen(localAddress, nullptr, false);
  return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

std::uint16_t SocketLocalPort(SOCKET s) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  return getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == 0 ? ntohs(bound.sin_port) : 0;
}

int ResolveHost(const char* name, char* dotted) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(name, nullptr, &hints, &found);
  if (rc != 0) return WsaErrorFromGai(rc);
  if (found == nullptr) return WSAHOST_NOT_FOUND;
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  inet_ntop(AF_INET, &in->sin_addr, dotted, 16);
  freeaddrinfo(found);
  return 0;
}

int WaitSocket(SOCKET s, bool forWriting, DWORD milliseconds) {
  if (s < 0 || s >= FD_SETSIZE) return WSAENOTSOCK;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval limit{static_cast<long>(milliseconds / 1000), static_cast<long>((milliseconds % 1000) * 1000)};
  const int rc = select(s + 1, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr,
                        milliseconds == INFINITE ? nullptr : &limit);
  if (rc == 0) return WSAETIMEDOUT;
  if (rc < 0) return LastSocketError();
  return 0;
}

int RecvTimeout(SOCKET s, DWORD milliseconds, void* buffer, int* size) {
  const int rc = WaitSocket(s, false, milliseconds);
  if (rc != 0) return rc;
  const ssize_t got = recv(s, buffer, static_cast<std::size_t>(*size), 0);
  if (got < 0) return LastSocketError();
  *size = static_cast<int>(got);
  return 0;
}

int SendOnce(SOCKET s, const void* data, int length, int* sent) {
  const ssize_t n = send(s, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
  if (n < 0) return LastSocketError();
  if (sent != nullptr) *sent = static_cast<int>(n);
  return 0;
}

int SendAll(SOCKET s, const void* data, int length) {
  const auto* bytes = static_cast<const char*>(data);
  while (length > 0) {
    int sent = 0;
    int rc = SendOnce(s, bytes, length, &sent);
    if (rc == WSAEWOULDBLOCK) rc = WaitSocket(s, true, INFINITE);
    if (rc != 0) return rc;
    bytes += sent;
    length -= sent;
  }
  return 0;
}

int ElapsedBudget(DWORD* start, DWORD* budgetMs) {
  if (*budgetMs == 0) return 0;
  const DWORD now = GetTickCount();
  const DWORD spent = now - *start;
  if (spent >= *budgetMs) return WSAETIMEDOUT;
  *budgetMs -= spent;
  *start = now;
  return 0;
}

int SendAllTimeout(SOCKET s, const void* data, int length, DWORD budgetMs) {
  const auto* bytes = static_cast<const char*>(data);
  DWORD start = GetTickCount();
  while (length > 0) {
    int rc = WaitSocket(s, true, budgetMs);
    if (rc == 0) {
      int sent = 0;
      rc = SendOnce(s, bytes, length, &sent);
      if (rc == 0) {
        bytes += sent;
        length -= sent;
      } else if (rc == WSAEWOULDBLOCK) {
        rc = 0;
      }
    }
    if (rc != 0) return rc;
    if (length > 0 && ElapsedBudget(&start, &budgetMs) != 0) return WSAETIMEDOUT;
  }
  return 0;
}

int SendAllOpt(SOCKET s, const void* data, int length, DWORD milliseconds) {
  return milliseconds != 0 ? SendAllTimeout(s, data, length, milliseconds) : SendAll(s, data, length);
}

int SendOnceOpt(SOCKET s, const void* data, int length, int* sent, DWORD milliseconds) {
  if (milliseconds == 0) return SendOnce(s, data, length, sent);
  DWORD start = GetTickCount();
  const int rc = WaitSocket(s, true, milliseconds);
  if (rc != 0) return rc;
  if (ElapsedBudget(&start, &milliseconds) != 0) return WSAETIMEDOUT;
  return SendOnce(s, data, length, sent);
}

int SetNonBlocking(SOCKET s, bool on) {
  u_long flag = on ? 1 : 0;
  return ioctlsocket(s, FIONBIO, &flag) == 0 ? 0 : LastSocketError();
}

int SocketError(SOCKET s) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return LastSocketError();
  return error == 0 ? 0 : WsaErrorFromErrno(error);
}

int ConnectTimeout(SOCKET s, const sockaddr* address, socklen_t length, DWORD milliseconds) {
  if (connect(s, address, length) == 0) return 0;
  const int rc = LastSocketError();
  if (milliseconds == 0 || (rc != WSAEWOULDBLOCK && rc != WSAEINPROGRESS)) return rc;
  const int wait = WaitSocket(s, true, milliseconds);
  if (wait != 0) return wait;
  return SocketError(s);
}
