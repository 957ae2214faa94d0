// Whole-file replacement that readers (and a crash) see as either the old or
// the new content, and an exclusive lock on a file that other processes
// respect. Paths are device paths (see files.h).
#pragma once

#include "platform/sys/win_types.h"

// The new file is readable and writable by its owner only.
constexpr DWORD kCommitOwnerOnly = 0x1;

// Writes `size` bytes to a temporary file beside `path`, flushes it to the
// disk and renames it over `path`. On failure `path` is untouched, the
// temporary file is removed and the last error is set.
BOOL CommitFileContents(LPCWSTR path, const void* data, DWORD size, DWORD flags);

// An exclusive advisory lock on a file (created when missing), held until
// Release or destruction. A lock held elsewhere - another process or another
// open in this one - makes TryAcquire fail with ERROR_ACCESS_DENIED, as a
// file opened for writing by another writer does on the device.
class ExclusiveFileLock {
 public:
  ExclusiveFileLock() = default;
  ~ExclusiveFileLock() { Release(); }
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  bool TryAcquire(LPCWSTR path);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
