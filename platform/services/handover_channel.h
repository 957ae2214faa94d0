// Inside the platform layer: the UNIX sockets, one folder of them per
// device, through which processes hand windows' messages to each other, and framed reads and
// writes on them that never wait past a deadline.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/services/handover_protocol.h"

namespace platform::handover {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

// "windows" in the device's runtime folder, made with mode 0700 and checked
// to be the user's own folder that nobody else may open. Nothing when neither
// the runtime folder nor that folder is usable.
std::optional<std::string> SocketFolder();
// The socket a process listens on: "<folder>/<pid>.sock".
std::string SocketPath(const std::string& folder, pid_t pid);
// The process id a socket file in the folder is named after; nothing for
// other files.
std::optional<pid_t> SocketOwner(const std::string& fileName);

// The address of a socket file; false when the path is too long for one.
bool SocketAddress(const std::string& path, sockaddr_un& address);

// Whether the peer of a connected UNIX socket runs as this user.
bool PeerIsThisUser(int fd);

enum class Connect {
  Done,     // connected to a process of this user
  Stale,    // nobody listens: the file was left by a process that ended
  Busy,     // the listener has more waiting connections than it takes
  Refused,  // anything else, a peer of another user included
};
// A non-blocking, close-on-exec connection to the socket file, or -1.
int ConnectTo(const std::string& path, Connect& outcome);

// Writes the whole frame, or fails when the deadline passes first.
bool SendFrame(int fd, std::span<const std::uint8_t> frame, Deadline deadline);

struct Frame {
  Header header;
  std::vector<std::uint8_t> body;
};
enum class Receive { Done, TimedOut, Closed, Malformed };
// Reads one frame; the body is read only once the header allowed its length.
Receive ReceiveFrame(int fd, Deadline deadline, Frame& frame);

}  // namespace platform::handover
