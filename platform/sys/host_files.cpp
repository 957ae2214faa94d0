#include "platform/sys/host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/descriptor.h"

namespace platform {

HostFileRead ReadHostDescriptor(int file, std::size_t limit, std::string* bytes) {
  bytes->clear();
  HostFileRead outcome = HostFileRead::kRead;
  char block[65536];
  for (;;) {
    const ssize_t got = read(file, block, sizeof block);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      outcome = HostFileRead::kUnreadable;
      break;
    }
    if (static_cast<std::size_t>(got) > limit - bytes->size()) {
      outcome = HostFileRead::kTooLarge;
      break;
    }
    bytes->append(block, static_cast<std::size_t>(got));
  }
  if (outcome != HostFileRead::kRead) bytes->clear();
  return outcome;
}

HostFileRead ReadHostFile(const std::string& path, std::size_t limit, std::string* bytes) {
  bytes->clear();
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return HostFileRead::kUnreadable;
  const HostFileRead outcome = ReadHostDescriptor(*file, limit, bytes);
  // Closing the file keeps the read's errno.
  const int cause = errno;
  close(file.Release());
  errno = cause;
  return outcome;
}

}  // namespace platform
