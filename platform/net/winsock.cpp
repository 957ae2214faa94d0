// Winsock names over BSD sockets.
#include "platform/net/winsock.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

std::atomic<int> g_startups{0};
thread_local int t_wsaError = 0;

}  // namespace

int WsaErrorFromErrno(int error) {
  switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way, as Winsock reports it
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int WsaErrorFromGai(int result) {
  switch (result) {
    case 0: return 0;
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_MEMORY: return WSAENOBUFS;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT_;
    case EAI_SYSTEM: return WsaErrorFromErrno(errno);
    default: return WSANO_RECOVERY;
  }
}

int WSAStartup(WORD version, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  BYTE major = version & 0xFF, minor = version >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return 10092;  // WSAVERNOTSUPPORTED
  std::memset(data, 0, sizeof *data);
  data->wVersion = MAKEWORD(2, 2);
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "Marlix sockets over BSD sockets");
  std::strcpy(data->szSystemStatus, "Running");
  // A peer that closes while we write must give an error, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  g_startups.fetch_add(1);
  return 0;
}

int WSACleanup() {
  int count = g_startups.load();
  while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) {
    WSASetLastError(WSANOTINITIALISED);
    return SOCKET_ERROR;
  }
  return 0;
}

// The BSD calls report through errno; a number set with WSASetLastError
// stands until the next failing call sets errno again.
int WSAGetLastError() { return errno != 0 ? WsaErrorFromErrno(errno) : t_wsaError; }

void WSASetLastError(int error) {
  t_wsaError = error;
  errno = 0;
}

int closesocket(SOCKET s) {
  // Linux does not wake a thread blocked on a descriptor that another thread
  // closes; shutting the socket down first does (also for UDP sockets).
  shutdown(s, SHUT_RDWR);
  return close(s) == 0 ? 0 : SOCKET_ERROR;
}

int ioctlsocket(SOCKET s, unsigned long command, u_long* argument) {
  if (!argument) {
    errno = EFAULT;
    return SOCKET_ERROR;
  }
  if (command == FIONBIO) {
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, *argument ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0)
      return SOCKET_ERROR;
    return 0;
  }
  if (command == FIONREAD) {
    int waiting = 0;
    if (ioctl(s, FIONREAD, &waiting) < 0) return SOCKET_ERROR;
    *argument = static_cast<u_long>(waiting);
    return 0;
  }
  errno = EINVAL;
  return SOCKET_ERROR;
}
