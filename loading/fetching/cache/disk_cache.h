// Responses kept on disk: an index file mapping URLs to numbered entry
// files, one entry file per URL, and a lock file that serialises index
// updates between processes sharing the directory. Every file is replaced
// whole through a temporary file, so a crash leaves the old or the new one.
// One mutex makes the cache safe for the UI thread and the stack's threads.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/file_commit.h"
#include "platform/sys/wide_string.h"
#include "stack/sys/threads.h"

struct CacheEntry {
  std::string url;
  std::uint32_t expiry = 0;  // 0 = now + the default lifetime
  std::string contentType;
  std::int32_t codePage = 0;
  std::string headers;
  const std::uint8_t* body = nullptr;
  std::uint32_t bodyLength = 0;
};

class DiskCache {
 public:
  using Clock = std::time_t (*)();
  static constexpr std::uint32_t kMaxBody = 0x1400000;
  static constexpr std::size_t kMaxUrl = 4095;
  static constexpr std::size_t kMaxHeaders = 4096;

  static DiskCache& Instance();

  explicit DiskCache(Clock clock = nullptr);
  // Does not write the index back; Flush does.
  ~DiskCache();
  DiskCache(const DiskCache&) = delete;
  DiskCache& operator=(const DiskCache&) = delete;

  // Writes back the old directory's index, then takes (and creates) the new
  // directory, removes what interrupted writes left in it and loads its
  // index; false when it cannot (caching stops). A missing or damaged index
  // is rebuilt from the entry files; one that is there and cannot be read
  // (another account's) is left as it is, and the cache is not used: the
  // error output says which and why, here or whenever the index is read.
  bool SetDirectory(const WideString& directory);
  void SetLimits(std::int32_t days, std::int32_t kilobytes);
  void SetEnabled(bool enabled);

  // A fresh entry for the URL (normalised, url_key.h). Expired and damaged
  // entries are removed.
  bool Lookup(const char* url, std::string& contentType, std::int32_t& codePage, std::string& headers,
              std::vector<std::uint8_t>& body);
  bool Store(const CacheEntry& entry);
  // Merges what other processes added, drops what they removed and writes
  // the index back when that changed it. No entry file is removed: the
  // programs sharing the directory may each still use the ones they filed.
  bool Flush();
  // Deletes the index and every entry file; true when everything went.
  bool Clear();

  std::uint32_t TotalSize() const;
  // Whether the directory's index was found there and not readable, which
  // stopped the cache.
  bool IndexUnreadable() const;

 private:
  struct IndexPair {
    std::string url;
    std::uint64_t number;
  };

  bool Usable() const { return enabled_ && !directory_.empty(); }
  WideString EntryPath(std::uint64_t number) const;
  // The size of an entry file; false when it does not exist.
  bool EntrySize(std::uint64_t number, std::uint32_t& size) const;
  void DeleteEntry(std::uint64_t number);
  void DropUrl(const std::string& url);

  bool TakeFileLock();
  void ReleaseFileLock();

  // Whether a read of the index that failed with `error` found it there
  // and not readable; if so, says so and stops the cache. Called right
  // after the read, whose errno says why.
  bool IndexRefused(DWORD error);
  // Merges the index file's entries into this index; `handedOut` (when
  // given) gets the highest number the file says was handed out.
  bool LoadIndex(std::uint64_t* handedOut);
  // The same once the lock was taken, or could not be: a missing or damaged
  // index is rebuilt only under the lock.
  bool LoadIndexFile(std::uint64_t* handedOut, bool locked);
  void MergePair(const IndexPair& pair);
  // Forgets the entries whose files are gone (another program found them
  // expired or cleared the cache) and counts the total again.
  void DropEntriesOthersRemoved();
  // Rebuilds the index from the entry files and writes it; the highest number found.
  bool Rebuild(std::uint64_t* highest);
  // Writes the index file unless it already holds this index, with the
  // highest number handed out being at least `handedOut`.
  bool WriteIndex(const std::map<std::string, std::uint64_t>& index, std::uint64_t handedOut);
  std::uint64_t AllocateNumber(const std::string& url);

  Clock clock_;
  mutable Mutex mutex_{};
  WideString directory_;
  WideString indexPath_;
  WideString lockPath_;
  bool enabled_ = true;
  std::int32_t lifetime_ = 86400;
  std::uint32_t totalSize_ = 0;
  std::int64_t sizeLimit_ = 0;
  std::map<std::string, std::uint64_t> index_;
  ExclusiveFileLock fileLock_;
  int fileLockDepth_ = 0;
  bool indexUnreadable_ = false;
};
