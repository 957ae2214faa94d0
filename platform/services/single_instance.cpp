// Cross-process named mutexes as flock()ed files in the runtime folder.
#include "platform/services/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/services/private_folder.h"
#include "platform/sys/device_root.h"
#include "platform/sys/wide_string.h"

namespace platform {
namespace {

// A file name that stands for exactly one mutex name: letters, digits, "-"
// and "_" stay, every other byte becomes %XX, so no name leaves the folder.
std::string LockFileName(const std::u16string& name) {
  std::string out;
  for (unsigned char c : ToUtf8(name)) {
    bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out + ".lock";
}

std::mutex g_claimLock;
// Names this process has claimed, with the descriptor that holds each lock.
std::map<std::u16string, int>& Claims() {
  static auto* claims = new std::map<std::u16string, int>;
  return *claims;
}

enum class Claim { Ours, Taken, Failed };

Claim ClaimName(const std::u16string& name) {
  std::lock_guard guard(g_claimLock);
  if (Claims().count(name)) return Claim::Ours;
  auto folder = DeviceRuntimeFolder();
  if (!folder) return Claim::Failed;
  const std::string path = *folder + "/" + LockFileName(name);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Claim::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Claim::Taken : Claim::Failed;
  }
  Claims()[name] = fd;
  return Claim::Ours;
}

}  // namespace

std::optional<std::string> UserRuntimeFolder(std::string* problem, std::string* passedOver) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] != '\0') {
    std::string why;
    if (runtime[0] != '/') {
      why = std::string(runtime) + " is not an absolute path";
    } else if (IsPrivateFolder(runtime, &why)) {
      return std::string(runtime);
    }
    if (passedOver != nullptr) *passedOver = why;
  }
  const char* temporary = std::getenv("TMPDIR");
  const std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
  const std::string fallback = base + "/marlix-" + std::to_string(::geteuid());
  if (!MakePrivateFolder(fallback, problem)) return std::nullopt;
  return fallback;
}

std::optional<std::string> DeviceRuntimeFolder(std::string* problem) {
  const auto user = UserRuntimeFolder(problem);
  if (!user) return std::nullopt;
  // The root's real path, so that two spellings of one folder are one device.
  const std::string root = DeviceRoot();
  char real[PATH_MAX];
  const std::string key = ::realpath(root.c_str(), real) != nullptr ? real : root;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "/marlix-%016llx", static_cast<unsigned long long>(hash));
  const std::string folder = *user + name;
  if (!MakePrivateFolder(folder, problem)) return std::nullopt;
  return folder;
}

}  // namespace platform

HANDLE CreateSessionMutexW(void* attributes, BOOL initialOwner, LPCWSTR name) {
  if (!name || !*name) return CreateMutexW(attributes, initialOwner, name);
  switch (platform::ClaimName(name)) {
    case platform::Claim::Ours:
      return CreateMutexW(attributes, initialOwner, name);
    case platform::Claim::Taken: {
      HANDLE mutex = CreateMutexW(attributes, FALSE, name);
      if (mutex) SetLastError(ERROR_ALREADY_EXISTS);
      return mutex;
    }
    case platform::Claim::Failed:
      break;
  }
  SetLastError(ERROR_ACCESS_DENIED);
  return nullptr;
}
