// The asking side of the hand-over: finding a window among the device's other
// processes, handles that stand for such windows, and requests to them.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/services/handover_channel.h"
#include "platform/services/window_handover.h"
#include "platform/ui/window_class.h"

namespace platform {
namespace {

using namespace handover;

// Every peer asked must answer a search within this time (they are asked at
// once, so one slow peer does not delay the others' answers).
constexpr auto kFindTime = std::chrono::milliseconds(1500);
// A window procedure of another process gets this long to answer.
constexpr auto kMessageTime = std::chrono::seconds(5);
constexpr std::size_t kMaxPeers = 64;

// Handles that stand for remote windows lie outside the handle table's
// values and have bit 0 clear, so SetForegroundWindow's low bit is free.
constexpr std::uintptr_t kRemoteBase = 0xA0000000;
constexpr std::size_t kMaxRemoteWindows = 4096;

struct RemoteWindow {
  std::string socket;
  WindowRef ref;
};

std::mutex g_remoteLock;
std::vector<RemoteWindow>& Remotes() {
  static auto* remotes = new std::vector<RemoteWindow>;
  return *remotes;
}

HWND HandleFor(const std::string& socket, const WindowRef& ref) {
  std::lock_guard guard(g_remoteLock);
  auto& remotes = Remotes();
  std::size_t index = 0;
  while (index < remotes.size() &&
         !(remotes[index].socket == socket && remotes[index].ref.instance == ref.instance &&
           remotes[index].ref.window == ref.window)) {
    ++index;
  }
  if (index == remotes.size()) {
    if (remotes.size() >= kMaxRemoteWindows) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    remotes.push_back({socket, ref});
  }
  return reinterpret_cast<HWND>(kRemoteBase + 2 * index);
}

std::optional<RemoteWindow> RemoteOf(HWND window) {
  const auto value = reinterpret_cast<std::uintptr_t>(window);
  if (value < kRemoteBase || (value - kRemoteBase) % 2 != 0) return std::nullopt;
  const std::size_t index = (value - kRemoteBase) / 2;
  std::lock_guard guard(g_remoteLock);
  if (index >= Remotes().size()) return std::nullopt;
  return Remotes()[index];
}

struct Peer {
  std::string socket;
  int fd;
};

// Connects to every other process's socket in the folder, removing those
// that nobody listens on any more.
std::vector<Peer> ConnectToPeers(const std::string& folder) {
  std::vector<Peer> peers;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return peers;
  while (dirent* entry = ::readdir(dir)) {
    const auto owner = SocketOwner(entry->d_name);
    if (!owner || *owner == ::getpid()) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) continue;
    Connect outcome;
    const int fd = ConnectTo(path, outcome);
    if (outcome == Connect::Stale) ::unlink(path.c_str());
    if (fd < 0) continue;
    peers.push_back({path, fd});
    if (peers.size() == kMaxPeers) break;
  }
  ::closedir(dir);
  return peers;
}

// One request to the window's process and its reply; false with the last
// error set when none came.
bool Exchange(const RemoteWindow& remote, const std::vector<std::uint8_t>& request, Reply& reply) {
  Connect outcome;
  const int fd = ConnectTo(remote.socket, outcome);
  if (fd < 0) {
    SetLastError(outcome == Connect::Busy ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  const Deadline deadline = Clock::now() + kMessageTime;
  Frame frame;
  Receive received = Receive::Closed;
  if (SendFrame(fd, request, deadline)) received = ReceiveFrame(fd, deadline, frame);
  ::close(fd);
  std::optional<Reply> parsed;
  if (received == Receive::Done && frame.header.kind == Kind::Reply) parsed = ParseReply(frame.body);
  if (!parsed) {
    SetLastError(received == Receive::TimedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (parsed->error != 0) {
    SetLastError(parsed->error);
    return false;
  }
  reply = *parsed;
  return true;
}

}  // namespace

HWND FindWindowInOtherProcess(LPCWSTR className, LPCWSTR windowName) {
  // A class atom means nothing in another process.
  if (className && IS_INTATOM(className)) return nullptr;
  FindRequest request;
  if (className) request.className = std::u16string(className);
  if (windowName) request.windowName = std::u16string(windowName);
  for (const auto& name : {request.className, request.windowName}) {
    if (name && name->size() > kMaxNameChars) return nullptr;
  }
  const auto folder = SocketFolder();
  if (!folder) return nullptr;
  const std::vector<std::uint8_t> frame = EncodeFind(request);
  const Deadline deadline = Clock::now() + kFindTime;
  std::vector<Peer> peers = ConnectToPeers(*folder);
  for (Peer& peer : peers) {
    if (!SendFrame(peer.fd, frame, deadline)) {
      ::close(peer.fd);
      peer.fd = -1;
    }
  }
  HWND found = nullptr;
  for (const Peer& peer : peers) {
    if (peer.fd < 0) continue;
    Frame answer;
    if (!found && ReceiveFrame(peer.fd, deadline, answer) == Receive::Done && answer.header.kind == Kind::Reply) {
      if (auto reply = ParseReply(answer.body); reply && reply->error == 0 && reply->window.window != 0) {
        found = HandleFor(peer.socket, reply->window);
      }
    }
    ::close(peer.fd);
  }
  return found;
}

bool IsOtherProcessWindow(HWND window) { return RemoteOf(window).has_value(); }

LRESULT SendMessageToOtherProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  const auto remote = RemoteOf(window);
  if (!remote) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (message != WM_COPYDATA || !data || data->cbData > kMaxCopyDataBytes || (data->cbData && !data->lpData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  CopyDataRequest request;
  request.target = remote->ref;
  request.tag = data->dwData;
  const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
  request.data.assign(bytes, bytes + data->cbData);
  Reply reply;
  if (!Exchange(*remote, EncodeCopyData(request), reply)) return 0;
  return static_cast<LRESULT>(reply.value);
}

BOOL SetOtherProcessForegroundWindow(HWND window) {
  const auto remote = RemoteOf(window);
  if (!remote) return FALSE;
  Reply reply;
  return Exchange(*remote, EncodeForeground(ForegroundRequest{remote->ref}), reply) && reply.value != 0;
}

}  // namespace platform
