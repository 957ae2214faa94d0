// The serving side of the hand-over: a listening socket named after the
// process, a thread that takes connections from processes of the same user,
// and one short-lived thread per request, so a window procedure that hangs
// holds up only the request that reached it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "platform/services/handover_channel.h"
#include "platform/services/window_handover.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

using namespace handover;

// A request must arrive whole within this time; the answer must leave within it.
constexpr auto kRequestTime = std::chrono::seconds(2);
// Requests served at once; more connections are closed unanswered.
constexpr int kMaxRequestsInFlight = 8;
constexpr int kListenBacklog = 16;

struct Publisher {
  std::string path;
  pid_t pid = 0;
  std::uint64_t instance = 0;
  int listener = -1;
  std::atomic<int> inFlight{0};
};

Publisher* g_publisher = nullptr;  // lives until exit: the threads use it

std::uint64_t NewInstanceNumber() {
  std::random_device random;
  const std::uint64_t value = (std::uint64_t{random()} << 32) ^ random();
  return value ? value : 1;
}

bool IsLiveTopLevel(HWND window) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  return w && !w->IsChild();
}

// The window a request names, when it is one of this run's live top-level
// windows; else nothing, with the error in the reply.
HWND TargetOf(const WindowRef& ref, Reply& reply) {
  HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ref.window));
  if (ref.instance != g_publisher->instance || !IsLiveTopLevel(target)) {
    reply.error = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  reply.window = ref;
  return target;
}

Reply Answer(const Frame& frame) {
  Reply reply;
  reply.window.instance = g_publisher->instance;
  switch (frame.header.kind) {
    case Kind::Find: {
      auto request = ParseFind(frame.body);
      if (!request) break;
      HWND found = FindLocalWindow(request->className ? request->className->c_str() : nullptr,
                                   request->windowName ? request->windowName->c_str() : nullptr);
      reply.window.window = reinterpret_cast<std::uintptr_t>(found);
      return reply;
    }
    case Kind::CopyData: {
      auto request = ParseCopyData(frame.body);
      if (!request) break;
      HWND target = TargetOf(request->target, reply);
      if (!target) return reply;
      // The bytes live in this frame until the window procedure has returned.
      COPYDATASTRUCT data{static_cast<ULONG_PTR>(request->tag), static_cast<DWORD>(request->data.size()),
                          request->data.empty() ? nullptr : request->data.data()};
      reply.value = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
      return reply;
    }
    case Kind::Foreground: {
      auto request = ParseForeground(frame.body);
      if (!request) break;
      HWND target = TargetOf(request->target, reply);
      if (!target) return reply;
      reply.value = SetForegroundWindow(target);
      return reply;
    }
    case Kind::Reply:
      break;
  }
  reply.error = ERROR_INVALID_DATA;
  return reply;
}

void Serve(int fd) {
  Frame frame;
  if (ReceiveFrame(fd, Clock::now() + kRequestTime, frame) == Receive::Done) {
    const Reply reply = Answer(frame);
    SendFrame(fd, EncodeReply(reply), Clock::now() + kRequestTime);
  }
  ::close(fd);
  --g_publisher->inFlight;
}

void Listen() {
  for (;;) {
    pollfd p{g_publisher->listener, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return;
    const int fd = ::accept4(g_publisher->listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors, say: the connection stays waiting, so pause
      // rather than spin on it.
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ::usleep(50000);
      continue;
    }
    if (!PeerIsThisUser(fd) || g_publisher->inFlight >= kMaxRequestsInFlight) {
      ::close(fd);
      continue;
    }
    ++g_publisher->inFlight;
    try {
      std::thread(Serve, fd).detach();
    } catch (const std::system_error&) {
      ::close(fd);
      --g_publisher->inFlight;
    }
  }
}

// Binds the process's socket; a file of the same name can only be left by an
// ended process that had this process id.
int OpenListener(const std::string& path) {
  sockaddr_un address;
  if (!SocketAddress(path, address)) return -1;
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kListenBacklog) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void RemoveSocket() {
  // A forked child that exits must not take its parent's socket away.
  if (g_publisher && g_publisher->pid == ::getpid()) ::unlink(g_publisher->path.c_str());
}

}  // namespace

void PublishTopLevelWindows() {
  static std::once_flag once;
  std::call_once(once, [] {
    const auto folder = SocketFolder();
    if (!folder) return;
    auto* publisher = new Publisher;
    publisher->pid = ::getpid();
    publisher->path = SocketPath(*folder, publisher->pid);
    publisher->instance = NewInstanceNumber();
    publisher->listener = OpenListener(publisher->path);
    if (publisher->listener < 0) {
      delete publisher;
      return;
    }
    g_publisher = publisher;
    try {
      std::thread(Listen).detach();
    } catch (const std::system_error&) {
      ::unlink(publisher->path.c_str());
      ::close(publisher->listener);
      g_publisher = nullptr;
      delete publisher;
      return;
    }
    std::atexit(RemoveSocket);
  });
}

}  // namespace platform
