/*
 * Looks up, stores and clears cached responses by normalised URL, with the URL map in memory and
 * the bodies in numbered files. Store gets a number for a new URL from the index file and then
 * commits the entry; Lookup goes from the map to the entry file and drops what is stale. Flush
 * joins the map with the index file on disk and writes the result back. SetDirectory has to
 * succeed before any of this works. The mutex is taken first and the lock file second, and the
 * private methods count on their caller holding the mutex.
 */
#include "loading/fetching/cache/disk_cache.h"

#include <cerrno>
#include <cstdio>

#include "loading/fetching/cache/cache_entry_file.h"
#include "loading/fetching/cache/cache_index_text.h"
#include "loading/fetching/files/whole_file.h"
#include "loading/fetching/url_key.h"
#include "platform/sys/files.h"

namespace {

// How long a lock file held by another program is waited for.
constexpr DWORD kLockWaitMs = 2000;
constexpr std::uint32_t kIndexLimit = 0x10000000;
// Comes to 8194 bytes: Rebuild reads this much of an entry to find its URL, so large bodies are
// not loaded.
constexpr std::uint32_t kEntryHeadBytes = 2 * 4096 + 2;
constexpr char16_t kEntryPattern[] = u"????????????????????.dat";

std::time_t SystemNow() { return std::time(nullptr); }

// Twenty digits and ".dat", as the entry files are named.
bool EntryName(const WIN32_FIND_DATAW& data, std::uint64_t& number) {
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  number = 0;
  // Stops at the first character that is no digit, the terminator included, so a short name is not
  // read past its end. The wildcard does not ask for digits, hence the check.
  for (int i = 0; i < 20; ++i) {
    char16_t c = data.cFileName[i];
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return data.cFileName[20] == u'.';
}

// Calls `visit` with each entry file of the directory; false when the
// directory could not be listed for a reason other than having none.
template <typename Visit>
bool ForEachEntryFile(const WideString& directory, Visit visit) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(JoinDevicePath(directory, kEntryPattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    // A directory without entry files is a success, which lets Rebuild produce an empty index for
    // a new cache.
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
  }
  do {
    std::uint64_t number = 0;
    // The size is kept in 32 bits; a file of 4 GiB or more counts as 0xFFFFFFFF.
    if (EntryName(data, number)) visit(number, data.nFileSizeHigh != 0 ? 0xFFFFFFFFu : data.nFileSizeLow);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

// The files a cache directory commits: its index and its entry files.
bool IsCacheFileName(std::string_view name) {
  // Decides by name which files RemoveStaleCommitFiles is concerned with; 24 is twenty digits plus
  // the four characters of ".dat".
  if (name == "cache.idx") return true;
  if (name.size() != 24 || !name.ends_with(".dat")) return false;
  return name.substr(0, 20).find_first_not_of("0123456789") == std::string_view::npos;
}

bool ReadHead(const WideString& path, std::string& head) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  head.resize(kEntryHeadBytes);
  DWORD read = 0;
  bool ok = ReadFile(file, head.data(), kEntryHeadBytes, &read, nullptr) != FALSE;
  // Cut to the bytes really read, so that a short entry is not followed by zeros from the resize.
  head.resize(ok ? read : 0);
  CloseHandle(file);
  return ok;
}

// Creates each missing level from the top down: for C:\a\b it goes through "C:", "C:\a" and
// "C:\a\b". Starting at 1 keeps a leading separator from giving an empty level.
bool CreateDirectoryLevels(const WideString& directory) {
  for (std::size_t i = 1; i <= directory.size(); ++i) {
    if (i < directory.size() && directory[i] != u'\\' && directory[i] != u'/') continue;
    WideString level = directory.substr(0, i);
    if (GetFileAttributesW(level.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    // Another program may create the level after the check above; that is as good as having made
    // it here.
    if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

}  // namespace

DiskCache& DiskCache::Instance() {
  static DiskCache cache;
  return cache;
}

DiskCache::DiskCache(Clock clock) : clock_(clock != nullptr ? clock : &SystemNow) { MutexInit(&mutex_); }

DiskCache::~DiskCache() { MutexDestroy(&mutex_); }

bool DiskCache::IndexUnreadable() const {
  ScopedLock lock(&mutex_);
  return indexUnreadable_;
}

std::uint32_t DiskCache::TotalSize() const {
  ScopedLock lock(&mutex_);
  return totalSize_;
}

WideString DiskCache::EntryPath(std::uint64_t number) const {
  char name[32];
  // Zero-padded to the width EntryName expects: 42 gives 00000000000000000042.dat. The largest
  // 64-bit number has twenty digits too, so the name length is fixed.
  std::snprintf(name, sizeof name, "%020llu.dat", static_cast<unsigned long long>(number));
  std::u16string wide(name, name + std::char_traits<char>::length(name));
  return JoinDevicePath(directory_, wide);
}

bool DiskCache::EntrySize(std::uint64_t number, std::uint32_t& size) const {
  HANDLE file = CreateFileW(EntryPath(number).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  size = GetFileSize(file, &high);
  if (high != 0) size = 0xFFFFFFFFu;
  CloseHandle(file);
  // INVALID_FILE_SIZE is also 0xFFFFFFFF, the value given above to files of 4 GiB or more. A high
  // part other than 0 tells such a file from a failed call.
  return size != INVALID_FILE_SIZE || high != 0;
}

// Leaves index_ alone; the caller erases or replaces the pair. The size is read first because it
// is gone after the deletion, and the total falls only when the file was really deleted.
void DiskCache::DeleteEntry(std::uint64_t number) {
  std::uint32_t size = 0;
  if (!EntrySize(number, size)) return;
  // The file may have been replaced by a larger one since it was counted. The total is unsigned,
  // so 100 less 300 is held at 0 instead of wrapping.
  if (DeleteFileW(EntryPath(number).c_str())) totalSize_ = size > totalSize_ ? 0 : totalSize_ - size;
}

// The index file keeps the pair for now. When it is next merged, MergePair finds no entry file for
// it and does not bring it back.
void DiskCache::DropUrl(const std::string& url) {
  auto it = index_.find(url);
  if (it == index_.end()) return;
  DeleteEntry(it->second);
  index_.erase(it);
}

// Nested calls only count up: Flush takes the lock, LoadIndex takes it again and Rebuild a third
// time, and the file is released when the depth is back at 0. Each successful call needs one
// ReleaseFileLock. False means that another program held the lock for the whole wait.
bool DiskCache::TakeFileLock() {
  if (fileLockDepth_ > 0) {
    ++fileLockDepth_;
    return true;
  }
  if (!fileLock_.Acquire(lockPath_.c_str(), kLockWaitMs)) return false;
  fileLockDepth_ = 1;
  return true;
}

void DiskCache::ReleaseFileLock() {
  if (fileLockDepth_ > 0 && --fileLockDepth_ == 0) fileLock_.Release();
}

bool DiskCache::WriteIndex(const std::map<std::string, std::uint64_t>& index, std::uint64_t handedOut) {
  // No index file stands for an empty cache: Rebuild finds no entries.
  return CommitChangedFile(indexPath_, FormatCacheIndex(index, handedOut), FormatCacheIndex({}));
}

// Replaces the map and the total with what the entry files say. The highest number counts only
// files whose URL could be read, and it is handed back only when the new index was written.
bool DiskCache::Rebuild(std::uint64_t* highest) {
  if (!TakeFileLock()) return false;
  index_.clear();
  totalSize_ = 0;
  std::uint64_t top = 0;
  bool listed = ForEachEntryFile(directory_, [this, &top](std::uint64_t number, std::uint32_t size) {
    WideString path = EntryPath(number);
    if (size == 0) {
      DeleteFileW(path.c_str());
      return;
    }
    std::string head;
    std::string url;
    // Such a file stays on disk, neither indexed nor counted; AllocateNumber steps over its
    // number.
    if (!ReadHead(path, head) || !ReadEntryUrl(head, url)) return;
    auto it = index_.find(url);
    // Two files with one URL: the one listed later stays. With 3 listed before 7, file 3 is
    // deleted and its size, added earlier, comes off the total again.
    if (it != index_.end() && it->second != number) DeleteEntry(it->second);
    index_[url] = number;
    totalSize_ += size;
    if (number > top) top = number;
  });
  bool ok = listed && WriteIndex(index_, 0);
  ReleaseFileLock();
  if (ok && highest != nullptr) *highest = top;
  return ok;
}

void DiskCache::MergePair(const IndexPair& pair) {
  auto it = index_.find(pair.url);
  if (it != index_.end() && it->second == pair.number) return;
  // An entry is taken once its file is there. No entry file goes here: the
  // program that filed it may still read it.
  std::uint32_t size = 0;
  if (!EntrySize(pair.number, size) || size == 0) return;
  if (it != index_.end()) {
    // The index file wins over what this process remembered.
    std::uint32_t old = 0;
    // Only the count changes: the size of the entry this process knew comes off, and the new one's
    // is added below.
    if (EntrySize(it->second, old)) totalSize_ = old > totalSize_ ? 0 : totalSize_ - old;
    it->second = pair.number;
  } else {
    index_[pair.url] = pair.number;
  }
  totalSize_ += size;
}

bool DiskCache::LoadIndex(std::uint64_t* handedOut) {
  // Read under the lock, so that no other program writes the index between
  // this reading and a rebuild that would replace what it wrote.
  const bool locked = TakeFileLock();
  const bool loaded = LoadIndexFile(handedOut, locked);
  if (locked) ReleaseFileLock();
  return loaded;
}

// Saves errno before any other call can change it. Emptying directory_ makes Usable() false, so
// the cache stays off until SetDirectory is called again.
bool DiskCache::IndexRefused(DWORD error) {
  const int reason = errno;
  if (!StoreUnreadable(indexPath_, error, reason, "the cache: not used")) return false;
  directory_.clear();
  indexUnreadable_ = true;
  return true;
}

bool DiskCache::LoadIndexFile(std::uint64_t* handedOut, bool locked) {
  std::string text;
  DWORD error = ERROR_SUCCESS;
  if (!ReadWholeFile(indexPath_, text, &error, kIndexLimit)) {
    if (IndexRefused(error)) return false;
    // With the lock busy or the rebuild failed, a missing index still passes as an empty cache;
    // any other read error is a failure.
    return (locked && Rebuild(handedOut)) || error == ERROR_FILE_NOT_FOUND;
  }
  CacheIndexText parsed;
  if (text.empty() || !ParseCacheIndex(text, parsed)) {
    if (locked && Rebuild(handedOut)) return true;
    // The lock is busy: keep what could be read; the next write-back repairs the file.
  }
  for (auto& [url, number] : parsed.pairs) MergePair({url, number});
  if (handedOut != nullptr) *handedOut = parsed.highest;
  return true;
}

// Run after a merge, so that pairs from other programs are checked and counted as well. The total
// starts again from 0, which also corrects sizes that other programs changed.
void DiskCache::DropEntriesOthersRemoved() {
  totalSize_ = 0;
  for (auto it = index_.begin(); it != index_.end();) {
    std::uint32_t size = 0;
    if (!EntrySize(it->second, size)) {
      it = index_.erase(it);
      continue;
    }
    // Stops at the 32-bit maximum; a wrapped, small total would let Store go past the size limit.
    totalSize_ = size > 0xFFFFFFFFu - totalSize_ ? 0xFFFFFFFFu : totalSize_ + size;
    ++it;
  }
}

// Works on the index file itself, so that other programs see the number at once. The pair is
// written before its entry file exists, and MergePair passes over it until then. 0 means failure
// and is not a valid number.
std::uint64_t DiskCache::AllocateNumber(const std::string& url) {
  if (!TakeFileLock()) return 0;
  std::string text;
  CacheIndexText parsed;
  DWORD error = ERROR_SUCCESS;
  const bool read = ReadWholeFile(indexPath_, text, &error, kIndexLimit);
  if (!read && IndexRefused(error)) {
    ReleaseFileLock();
    return 0;
  }
  bool intact = read && ParseCacheIndex(text, parsed);
  std::uint64_t highest = parsed.highest;
  if (!intact || highest == 0) {
    if (!Rebuild(&highest)) {
      ReleaseFileLock();
      return 0;
    }
    // The rebuild replaced the index, so both the text to extend and the pairs to search are made
    // anew from it.
    text = FormatCacheIndex(index_);
    parsed.pairs.assign(index_.begin(), index_.end());
  }
  // A URL another program filed already keeps its entry file: two numbers
  // for one URL would leave one of them to go to waste.
  for (auto pair = parsed.pairs.rbegin(); pair != parsed.pairs.rend(); ++pair) {
    // Searched from the end, so that the last of several pairs for a URL counts, as a later pair
    // also replaces an earlier one in MergePair.
    if (pair->first != url) continue;
    ReleaseFileLock();
    return pair->second;
  }
  // Numbers whose file exists without being indexed are skipped, not overwritten: with 7 the
  // highest and files 8 and 9 present, the result is 10.
  std::uint64_t number = highest + 1;
  std::uint32_t size = 0;
  while (EntrySize(number, size)) ++number;
  text.replace(0, text.find('\n') + 1, EntryNumberLine(number));
  text += url + '\n' + EntryNumberLine(number);
  bool ok = CommitFileContents(indexPath_.c_str(), text.data(), static_cast<DWORD>(text.size())) != FALSE;
  ReleaseFileLock();
  return ok ? number : 0;
}

bool DiskCache::SetDirectory(const WideString& directory) {
  if (directory.empty()) return false;
  ScopedLock lock(&mutex_);
  // Must come before directory_ and the paths change, or the old index would be written to the new
  // place. Flush locks mutex_ again, so the mutex has to let its holder do that.
  if (Usable()) Flush();
  index_.clear();
  totalSize_ = 0;
  directory_ = directory;
  indexUnreadable_ = false;
  while (directory_.size() > 1 && (directory_.back() == u'\\' || directory_.back() == u'/')) directory_.pop_back();
  indexPath_ = JoinDevicePath(directory_, u"cache.idx");
  lockPath_ = JoinDevicePath(directory_, u"cache.lock");
  const bool made = CreateDirectoryLevels(directory_);
  // Needs the directory to exist, and comes before the index is loaded or rebuilt.
  if (made) RemoveStaleCommitFiles(directory_.c_str(), &IsCacheFileName);
  if (!made || !LoadIndex(nullptr)) {
    directory_.clear();
    return false;
  }
  return true;
}

void DiskCache::SetLimits(std::int32_t days, std::int32_t kilobytes) {
  ScopedLock lock(&mutex_);
  lifetime_ = days * 86400;
  // Widened before multiplying: 3000000 kilobytes are 3072000000 bytes, more than 32 signed bits
  // hold. Store takes 0 or less as no limit.
  sizeLimit_ = static_cast<std::int64_t>(kilobytes) * 1024;
}

void DiskCache::SetEnabled(bool enabled) {
  ScopedLock lock(&mutex_);
  // Flush does nothing once the cache is off, so it runs before the switch.
  if (!enabled && Usable()) Flush();
  enabled_ = enabled;
}

// The output arguments are written only on success; after false they hold what the caller had in
// them.
bool DiskCache::Lookup(const char* url, std::string& contentType, std::int32_t& codePage, std::string& headers,
                       std::vector<std::uint8_t>& body) {
  if (url == nullptr) return false;
  const std::string key = NormalizedUrlKey(url);
  ScopedLock lock(&mutex_);
  if (!Usable()) return false;
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  std::string file;
  DWORD error = ERROR_SUCCESS;
  ParsedCacheEntry entry;
  if (!ReadWholeFile(EntryPath(it->second), file, &error, kMaxBody + 2 * kMaxHeaders + kMaxUrl)) {
    // A file too large to hold is damaged; one that cannot be opened stays indexed.
    if (error == ERROR_NOT_ENOUGH_MEMORY) DropUrl(key);
    return false;
  }
  // Store files no body above kMaxBody, so a larger one is treated like a damaged entry and
  // removed.
  if (ParseCacheEntry(file, key, clock_(), kMaxHeaders, entry) != CacheEntryCheck::kFresh ||
      file.size() - entry.bodyOffset > kMaxBody) {
    DropUrl(key);
    return false;
  }
  contentType = std::move(entry.contentType);
  codePage = entry.codePage;
  headers = std::move(entry.headers);
  body.assign(file.begin() + static_cast<std::ptrdiff_t>(entry.bodyOffset), file.end());
  return true;
}

bool DiskCache::Store(const CacheEntry& entry) {
  const std::string key = NormalizedUrlKey(entry.url);
  // What the index or the entry's line layout cannot hold is not stored.
  if (key.empty() || key.size() > kMaxUrl || entry.bodyLength > kMaxBody ||
      entry.contentType.find_first_of("\r\n") != std::string::npos) {
    return false;
  }
  const std::string filed = FiledHeaders(entry.headers);
  if (filed.size() + 2 > kMaxHeaders || filed.find("\n\r\n") != std::string::npos ||
      filed.find("\n\n") != std::string::npos) {
    return false;
  }
  ScopedLock lock(&mutex_);
  if (!Usable()) return false;
  // With the default lifetime of 86400 seconds, an entry without an expiry stored at 1000000
  // expires at 1086400.
  std::uint32_t expiry = entry.expiry != 0 ? entry.expiry : static_cast<std::uint32_t>(clock_() + lifetime_);
  std::uint64_t number = 0;
  auto it = index_.find(key);
  bool added = it == index_.end();
  if (added) {
    // Checked for new URLs only, and before the size is added: a total one byte under the limit
    // still admits one more entry, and replacing an entry is not held back. Nothing is evicted to
    // make room.
    if (sizeLimit_ > 0 && totalSize_ >= sizeLimit_) return false;
    number = AllocateNumber(key);
    if (number == 0) return false;
  } else {
    number = it->second;
  }
  const std::string file =
      FormatCacheEntry(expiry, key, entry.contentType, entry.codePage, entry.headers, entry.body, entry.bodyLength);
  std::uint32_t oldSize = 0;
  // Read before the commit, which replaces the file and its old size with it.
  bool hadFile = !added && EntrySize(number, oldSize);
  // A failure leaves the map and the total as they were. A number just handed out stays in the
  // index file without an entry, and merging ignores it.
  if (!CommitFileContents(EntryPath(number).c_str(), file.data(), static_cast<DWORD>(file.size()))) return false;
  if (hadFile) totalSize_ = oldSize > totalSize_ ? 0 : totalSize_ - oldSize;
  // Looked up afresh, since AllocateNumber may have rebuilt the map after the search above.
  if (added) index_[key] = number;
  totalSize_ += static_cast<std::uint32_t>(file.size());
  return true;
}

// The file lock is held from the read to the write; released in between, a pair added by another
// program would be overwritten.
bool DiskCache::Flush() {
  ScopedLock lock(&mutex_);
  if (!Usable() || !TakeFileLock()) return false;
  std::uint64_t handedOut = 0;
  bool ok = LoadIndex(&handedOut);
  if (ok) {
    DropEntriesOthersRemoved();
    ok = WriteIndex(index_, handedOut);
  }
  ReleaseFileLock();
  return ok;
}

bool DiskCache::Clear() {
  ScopedLock lock(&mutex_);
  // Tests the directory and not Usable(), so that a cache switched off can be cleared too.
  if (directory_.empty()) return false;
  bool wasEnabled = enabled_;
  if (enabled_) Flush();
  enabled_ = false;
  // An index that was never written is no failure.
  bool ok = DeleteFileW(indexPath_.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
  bool listed = ForEachEntryFile(directory_, [this, &ok](std::uint64_t number, std::uint32_t) {
    // One file that cannot be deleted makes the result false, but the others are still tried.
    if (!DeleteFileW(EntryPath(number).c_str())) ok = false;
  });
  ok = ok && listed;
  // Nothing is left to count against the size limit.
  index_.clear();
  totalSize_ = 0;
  enabled_ = wasEnabled;
  return ok;
}
