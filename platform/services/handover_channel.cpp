// Hand-over sockets: the private folder, connecting with the peer's user
// checked, and deadline-bound framed I/O on non-blocking descriptors.
#include "platform/services/handover_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/services/private_folder.h"
#include "platform/services/single_instance.h"

namespace platform::handover {
namespace {

constexpr char kSocketSuffix[] = ".sock";

// Waits until the descriptor is ready for `events` or the deadline passes.
bool WaitReady(int fd, short events, Deadline deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, 60000)));
    if (n > 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || left <= 0) return false;
  }
}

// Reads exactly `out.size()` bytes.
Receive ReadExactly(int fd, std::span<std::uint8_t> out, Deadline deadline) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::recv(fd, out.data() + done, out.size() - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return Receive::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Receive::Closed;
    if (!WaitReady(fd, POLLIN, deadline)) return Receive::TimedOut;
  }
  return Receive::Done;
}

}  // namespace

std::optional<std::string> SocketFolder() {
  const auto runtime = DeviceRuntimeFolder();
  if (!runtime) return std::nullopt;
  const std::string folder = *runtime + "/windows";
  if (!MakePrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::string SocketPath(const std::string& folder, pid_t pid) {
  return folder + "/" + std::to_string(pid) + kSocketSuffix;
}

std::optional<pid_t> SocketOwner(const std::string& fileName) {
  const std::size_t suffix = sizeof kSocketSuffix - 1;
  if (fileName.size() <= suffix || fileName.size() > 12 + suffix ||
      fileName.compare(fileName.size() - suffix, suffix, kSocketSuffix) != 0) {
    return std::nullopt;
  }
  long long pid = 0;
  for (std::size_t i = 0; i + suffix < fileName.size(); ++i) {
    const char c = fileName[i];
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0 || pid > 0x7FFFFFFF) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

int ConnectTo(const std::string& path, Connect& outcome) {
  outcome = Connect::Refused;
  sockaddr_un address;
  if (!SocketAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == ECONNREFUSED) outcome = Connect::Stale;
    if (error == EAGAIN) outcome = Connect::Busy;
    return -1;
  }
  if (!PeerIsThisUser(fd)) {
    ::close(fd);
    return -1;
  }
  outcome = Connect::Done;
  return fd;
}

bool SendFrame(int fd, std::span<const std::uint8_t> frame, Deadline deadline) {
  std::size_t done = 0;
  while (done < frame.size()) {
    const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (!WaitReady(fd, POLLOUT, deadline)) return false;
  }
  return true;
}

Receive ReceiveFrame(int fd, Deadline deadline, Frame& frame) {
  std::uint8_t head[kHeaderSize];
  if (Receive r = ReadExactly(fd, head, deadline); r != Receive::Done) return r;
  const auto header = ParseHeader(std::span<const std::uint8_t, kHeaderSize>(head));
  if (!header) return Receive::Malformed;
  frame.header = *header;
  frame.body.assign(header->length, 0);
  return ReadExactly(fd, frame.body, deadline);
}

}  // namespace platform::handover
