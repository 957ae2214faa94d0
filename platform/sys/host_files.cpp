#include "platform/sys/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/sys/descriptor.h"
#include "platform/sys/save_guard.h"

namespace platform {
namespace {

// Writes all of `bytes`; false with errno saying why.
bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(file, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Closes a file once `written` says how its writing went (a file system may
// report only at the close what it could not store): true when both went
// well, else errno says why the first did not.
bool CloseWritten(Descriptor& file, bool written) {
  const int error = errno;
  const bool closed = close(file.Release()) == 0;
  if (!written) errno = error;
  return written && closed;
}

// A device, or a FIFO that someone reads, takes the bytes as they come.
bool WriteInPlace(Descriptor& file, std::string_view bytes) {
  const int flags = fcntl(*file, F_GETFL);
  const bool written = flags >= 0 && fcntl(*file, F_SETFL, flags & ~O_NONBLOCK) == 0 && WriteAll(*file, bytes);
  return CloseWritten(file, written);
}

// A new file beside `path` for this write alone: its name followed by
// ".tmp." and six letters or digits; *name says which.
Descriptor CreateBeside(const std::string& path, std::string* name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = path + ".tmp.";
    for (int i = 0; i < 6; ++i) name->push_back(kLetters[random() % (sizeof kLetters - 1)]);
    Descriptor file(open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file || errno != EEXIST) return file;
  }
  return Descriptor();
}

// A new file beside `path`, written, closed and renamed over `path`; on a
// failure it is removed and errno says why.
bool WriteBeside(const std::string& path, std::string_view bytes, const struct stat* present) {
  std::string name;
  Descriptor file = CreateBeside(path, &name);
  if (!file) return false;
  // Made under the umask; a file replaced keeps what it allowed.
  bool ok = (present == nullptr || fchmod(*file, present->st_mode & 07777) == 0) && WriteAll(*file, bytes);
  ok = CloseWritten(file, ok) && rename(name.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    unlink(name.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace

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

bool WriteHostFile(const std::string& path, std::string_view bytes, std::string* why) {
  // An end forced on the program waits for the file to be in place, and
  // leaves no new file beside it.
  const SaveGuard saving;
  // Opened only to learn what is there and whether this process may write
  // it: neither created nor emptied, and a FIFO without a reader fails at
  // once instead of waiting for one.
  Descriptor present(open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  bool ok;
  if (!present) {
    const int error = errno;
    struct stat link {};
    if (error == ELOOP && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      *why = "it is a symbolic link, which is not followed";
      return false;
    }
    errno = error;
    ok = error == ENOENT && WriteBeside(path, bytes, nullptr);
  } else if (fstat(*present, &info) != 0) {
    ok = false;
  } else if (!S_ISREG(info.st_mode)) {
    ok = WriteInPlace(present, bytes);
  } else {
    close(present.Release());
    ok = WriteBeside(path, bytes, &info);
  }
  if (!ok) *why = std::strerror(errno);
  return ok;
}

}  // namespace platform
