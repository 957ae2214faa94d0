/*
 * Loads a file into a string with a single read, and joins a directory and a name into a path.
 * Both public readers share one helper and differ only in whether a file above the limit fails or
 * is cut. The output is emptied first and stays empty on failure; the error is written only then,
 * and only through a non-null pointer.
 */
#include "engine/fetching/files/whole_file.h"

#include "platform/sys/files.h"

namespace {

// Reads the file's first `limit` bytes; a larger file fails unless `cut`.
bool ReadUpTo(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit, bool cut) {
  out.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool ok = size != INVALID_FILE_SIZE && (cut || (high == 0 && size <= limit));
  // A 250-byte file under a limit of 100 is read as 100 bytes. A non-zero high half means at least
  // 4 GiB, so the low half alone proves nothing.
  if (ok && (high != 0 || size > limit)) size = limit;
  DWORD failure = ok ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
  if (ok && size > 0) {
    out.resize(size);
    DWORD read = 0;
    ok = ReadFile(file, out.data(), size, &read, nullptr) != FALSE;
    if (!ok) failure = GetLastError();
    out.resize(ok ? read : 0);
  }
  CloseHandle(file);
  if (!ok && error != nullptr) *error = failure;
  return ok;
}

}  // namespace

bool ReadWholeFile(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit) {
  return ReadUpTo(path, out, error, limit, false);
}

bool ReadFileStart(const WideString& path, std::string& out, DWORD* error, std::uint32_t limit) {
  return ReadUpTo(path, out, error, limit, true);
}

WideString JoinDevicePath(const WideString& directory, std::u16string_view name) {
  WideString path = directory;
  // An empty directory gets no separator, and one that already ends in either slash gets no
  // second.
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path.append(name.data(), name.size());
  return path;
}
