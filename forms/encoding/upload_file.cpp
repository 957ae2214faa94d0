#include "forms/encoding/upload_file.h"

#include <algorithm>

#include "base/text/text_conversion.h"
#include "engine/content/content_type.h"
#include "platform/sys/files.h"

namespace {

constexpr const char* kDefaultFileType = "application/octet-stream";
constexpr DWORD kReadChunk = 1u << 20;

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() {
    if (IsOpen()) CloseHandle(m_handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

}  // namespace

WideString UploadBaseName(WideStringView path) {
  const std::size_t separator = path.find_last_of(u"/\\");
  return WideString(separator == WideStringView::npos ? path : path.substr(separator + 1));
}

std::string UploadContentType(WideStringView baseName) {
  const std::size_t dot = baseName.rfind(u'.');
  if (dot == WideStringView::npos) return kDefaultFileType;
  const std::string extension = WideToNarrow(baseName.substr(dot), 0);
  const ContentType id = LookupContentType(extension.c_str(), true);
  // The lookup stops at a blank or ";": only a whole extension counts.
  if (id == kContentUnknown || extension != kContentTypes[id].extension) return kDefaultFileType;
  return kContentTypes[id].mimeType;
}

UploadReadResult ReadUploadFile(WideStringView path, std::uint64_t limit, std::string& contents) {
  const WideString terminated(path);
  FileHandle file(CreateFileW(terminated.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return UploadReadResult::kNoData;
  DWORD high = 0;
  const DWORD low = GetFileSize(file.Get(), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return UploadReadResult::kNoData;
  const std::uint64_t size = (static_cast<std::uint64_t>(high) << 32) | low;
  if (size == 0) return UploadReadResult::kNoData;
  if (size > limit) return UploadReadResult::kTooLarge;
  const std::size_t start = contents.size();
  contents.resize(start + size);
  std::uint64_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(size - done, kReadChunk));
    DWORD got = 0;
    if (!ReadFile(file.Get(), contents.data() + start + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  if (done == size) return UploadReadResult::kRead;
  contents.resize(start);
  return UploadReadResult::kNoData;
}
