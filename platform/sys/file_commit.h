// Whole-file replacement that readers (and a crash) see as either the old or
// the new content, and an exclusive lock on a file that other processes
// respect. Paths are device paths (see files.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/sys/win_types.h"

// Writes `size` bytes to a temporary file beside `path` (its name followed
// by ".tmp." and six letters or digits), flushes it to the disk and renames
// it over `path`; the new file is readable and writable by its owner only.
// On failure `path` is untouched, the temporary file is removed, the
// last error is set and errno keeps the host's reason (ENOSPC for a full
// disk, say). The temporary file stays locked while
// it is written, so that a start-up clean-up can tell it from one left by
// an interrupted write.
//
// A symbolic link in the file's place is refused where the caller keeps a
// file of its own there (a store); an installer filling a folder of its
// own replaces the link, as it replaces a file, and never writes through it.
enum class LinkInPlace { kRefused, kReplaced };
BOOL CommitFileContents(LPCWSTR path, const void* data, DWORD size, LinkInPlace link = LinkInPlace::kRefused);

// Removes the temporary files that interrupted commits of `path` left (a
// process killed while it wrote), never one that a commit still writes.
// The stores call it when they load at start.
void RemoveStaleCommitFiles(LPCWSTR path);
// The same in a whole folder, for the commits of every file whose name
// `committed` accepts (the numbered entry files of a cache, say).
void RemoveStaleCommitFiles(LPCWSTR directory, bool (*committed)(std::string_view name));

// An exclusive advisory lock on a file (created when missing), held until
// Release or destruction. A lock held elsewhere - another process or another
// open in this one - makes TryAcquire fail with ERROR_SHARING_VIOLATION, as
// a file opened for writing by another writer does on the device; any other
// failure (a read-only disk, a folder in the file's place) sets its own
// error, and errno keeps the host's reason.
class ExclusiveFileLock {
 public:
  ExclusiveFileLock() = default;
  ~ExclusiveFileLock() { Release(); }
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  bool TryAcquire(LPCWSTR path) { return Acquire(path, 0); }
  // Waits up to `waitMs` for a lock held elsewhere; a file that cannot be
  // opened fails at once.
  bool Acquire(LPCWSTR path, DWORD waitMs);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock that the programs sharing a device take around the read, the
// merge and the write of one of its stores, so that each program's changes
// go into what the others wrote: a lock file beside the store, named as
// the store with ".lock" in place of its extension ("Cookies.lst" gives
// "Cookies.lock"). A program that holds it for ever holds up the others
// for kStoreLockWaitMs only: then the store is left as the other program
// has it. A lock file that cannot be opened at all fails at once.
class StoreLock {
 public:
  static constexpr DWORD kStoreLockWaitMs = 5000;

  StoreLock() = default;
  explicit StoreLock(LPCWSTR storePath) { Acquire(storePath); }

  bool Acquire(LPCWSTR storePath);
  void Release() { lock_.Release(); }
  bool Held() const { return lock_.Held(); }
  // Why the last Acquire failed, for the caller to say what stays unsaved
  // ("another program has held PATH for 5 s", "PATH cannot be opened (Is a
  // directory)"); empty when it did not.
  const std::string& Refusal() const { return refusal_; }

 private:
  ExclusiveFileLock lock_;
  std::string refusal_;
};

// The device path of a store's lock file.
std::u16string StoreLockPath(std::u16string_view storePath);

// Says on the error output that a store is there and cannot be opened or
// read (`error`, with the host's `reason`: another account's file, a mode
// that keeps its user out, a folder, too many open files, ...) and what
// comes of it (`consequence`, such as "the cookies of this run: not
// saved"): "PROGRAM: CONSEQUENCE, as PATH cannot be read (WHY)". The store
// is left as it is. A link in its place was said as such when it was
// refused, and is not said again.
void ReportUnreadableStore(LPCWSTR storePath, DWORD error, int reason, const char* consequence);
// Says what stays unsaved and why (a StoreLock's refusal, say):
// "PROGRAM: CONSEQUENCE, as WHY".
void ReportUnsavedStore(const std::string& consequence, const std::string& why);
// The same for a store whose commit failed with the host's `error` (ENOSPC
// for a full disk): "PROGRAM: CONSEQUENCE, as PATH cannot be written (WHY)".
void ReportUnwritableStore(LPCWSTR storePath, int error, const char* consequence);
