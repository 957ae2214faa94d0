#include "platform/sys/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/descriptor.h"

namespace platform {

bool ReadHostFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why) {
  bytes.clear();
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  char block[65536];
  for (;;) {
    const ssize_t got = read(*file, block, sizeof block);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      why = "larger than " + std::to_string(limit >> 20) + " MB";
      return false;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace platform
