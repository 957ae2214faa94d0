#include "loading/fetching/files/store_list.h"

#include <cerrno>

#include "loading/fetching/files/whole_file.h"
#include "platform/sys/file_commit.h"

namespace {

// What the lines say stays unsaved when a save of `unsaved` fails.
std::string NotSaved(const char* unsaved) { return std::string(unsaved) + ": not saved"; }

// Whether the read that failed with `error` found the list there and not
// readable; says so, as what stays `unsaved`. Called right after the read,
// whose errno says why.
bool ReadRefused(const WideString& path, DWORD error, const char* unsaved) {
  const int reason = errno;
  return StoreUnreadable(path, error, reason, NotSaved(unsaved).c_str());
}

}  // namespace

bool StoreList::Load(const WideString& path, std::string& text, std::uint32_t limit, bool cut) {
  path_ = path;
  RemoveStaleCommitFiles(path.c_str());
  DWORD error = ERROR_SUCCESS;
  const bool read = cut ? ReadFileStart(path, text, &error, limit) : ReadWholeFile(path, text, &error, limit);
  unreadable_ = !read && ReadRefused(path, error, unsaved_);
  return read;
}

bool StoreList::Save(const WideString& path, bool cleared, std::uint32_t limit,
                     const std::function<std::string(const std::string& listed)>& merge, Unsaved unsaved) {
  const bool own = path == path_;
  if (own && unreadable_) return false;
  const StoreLock lock(path.c_str());
  if (!lock.Held()) {
    if (unsaved == Unsaved::kSaid) ReportUnsavedStore(NotSaved(unsaved_), lock.Refusal());
    return false;
  }
  std::string listed;
  DWORD error = ERROR_SUCCESS;
  // Even a list to be emptied is read first: one that cannot be read is
  // not this program's to replace.
  if (!ReadFileStart(path, listed, &error, limit) && ReadRefused(path, error, unsaved_)) {
    // Said once: it is not tried again while the program runs.
    if (own) unreadable_ = true;
    return false;
  }
  if (cleared) listed.clear();
  if (CommitChangedFile(path, merge(listed), "")) {
    unwritable_ = false;
    return true;
  }
  const int reason = errno;
  // Said once while the list takes no write (a full disk), not at every save.
  if (unsaved == Unsaved::kSaid && !unwritable_) {
    ReportUnwritableStore(path.c_str(), reason, NotSaved(unsaved_).c_str());
    unwritable_ = true;
  }
  return false;
}
