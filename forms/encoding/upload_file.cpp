#include "forms/encoding/upload_file.h"

#include "base/text/text_conversion.h"
#include "loading/content/content_type.h"
#include "loading/fetching/files/whole_file.h"

namespace {

constexpr const char* kDefaultFileType = "application/octet-stream";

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

UploadReadResult ReadUploadFile(WideStringView path, std::uint32_t limit, std::string& contents) {
  std::string bytes;
  DWORD error = ERROR_SUCCESS;
  if (!ReadWholeFile(WideString(path), bytes, &error, limit)) {
    return error == ERROR_NOT_ENOUGH_MEMORY ? UploadReadResult::kTooLarge : UploadReadResult::kNoData;
  }
  if (bytes.empty()) return UploadReadResult::kNoData;
  contents += bytes;
  return UploadReadResult::kRead;
}
