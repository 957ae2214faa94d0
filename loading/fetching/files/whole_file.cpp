#include "loading/fetching/files/whole_file.h"

#include <cerrno>
#include <utility>

#include "platform/sys/file_commit.h"
#include "platform/sys/files.h"

namespace {

// A block the read fills, taken without clearing it first.
class FreshBlock {
 public:
  void clear() {
    block_.reset();
    size_ = 0;
  }
  void resize(std::size_t size) {
    block_ = std::make_shared_for_overwrite<std::uint8_t[]>(size);
    size_ = size;
  }
  std::uint8_t* data() { return block_.get(); }
  std::size_t size() const { return size_; }
  std::shared_ptr<std::uint8_t[]> Take() { return std::move(block_); }

 private:
  std::shared_ptr<std::uint8_t[]> block_;
  std::size_t size_ = 0;
};

// Reads the file's first `limit` bytes; a larger file fails unless `cut`.
template <typename Bytes>
bool ReadUpTo(const WideString& path, Bytes& out, DWORD* error, std::uint32_t limit, bool cut) {
  out.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool ok = size != INVALID_FILE_SIZE;
  DWORD failure = ok ? ERROR_SUCCESS : GetLastError();
  int reason = ok ? 0 : errno;
  if (ok && !cut && (high != 0 || size > limit)) {
    ok = false;
    failure = ERROR_NOT_ENOUGH_MEMORY;
  }
  if (ok && (high != 0 || size > limit)) size = limit;
  if (ok && size > 0) {
    // Read until the size is reached: a file that ends early fails rather
    // than handing on part of itself.
    out.resize(size);
    DWORD done = 0;
    while (ok && done < size) {
      DWORD read = 0;
      ok = ReadFile(file, reinterpret_cast<char*>(out.data()) + done, size - done, &read, nullptr) != FALSE;
      if (!ok) {
        failure = GetLastError();
        reason = errno;
      } else if (read == 0) {
        ok = false;
        failure = ERROR_HANDLE_EOF;
      }
      done += read;
    }
    if (!ok) out.clear();
  }
  CloseHandle(file);
  if (!ok && error != nullptr) *error = failure;
  if (!ok) errno = reason;
  return ok;
}

}  // namespace

bool ReadWholeFile(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit) {
  return ReadUpTo(path, out, error, limit, false);
}

bool ReadWholeFile(const WideString& path, std::shared_ptr<std::uint8_t[]>& block, std::uint32_t& length,
                   DWORD* error, std::uint32_t limit) {
  FreshBlock read;
  const bool ok = ReadUpTo(path, read, error, limit, false);
  length = static_cast<std::uint32_t>(read.size());
  block = read.Take();
  return ok;
}

bool ReadFileStart(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit) {
  return ReadUpTo(path, out, error, limit, true);
}

bool CommitChangedFile(const WideString& path, const std::string& text, std::string_view missing) {
  std::string held;
  DWORD error = ERROR_SUCCESS;
  // A file longer than the text fails to read within the limit, and differs.
  if (ReadWholeFile(path, held, &error, static_cast<std::uint32_t>(text.size()))) {
    if (held == text) return true;
  } else if (error == ERROR_FILE_NOT_FOUND && text == missing) {
    return true;
  }
  return CommitFileContents(path.c_str(), text.data(), static_cast<DWORD>(text.size())) != FALSE;
}

bool StoreUnreadable(const WideString& path, DWORD error, int reason, const char* consequence) {
  // A file larger than a store reads was not left by a program of the
  // device: it is read in part, or loads nothing, and saved over.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NOT_ENOUGH_MEMORY) {
    return false;
  }
  ReportUnreadableStore(path.c_str(), error, reason, consequence);
  return true;
}

WideString JoinDevicePath(const WideString& directory, std::u16string_view name) {
  WideString path = directory;
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path.append(name.data(), name.size());
  return path;
}
