#include "shell/downloads/download_paths.h"

#include <algorithm>

#include "base/text/text_conversion.h"
#include "base/url/url.h"
#include "loading/content/content_type.h"

namespace {

constexpr std::string_view kDrmType = "application/vnd.oma.drm.message";
// An extension longer than this is no extension to keep when a name is shortened.
constexpr std::size_t kMaxKeptExtension = 16;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsReserved(char16_t c) {
  return c < 0x20 || c == 0x7F || WideStringView(u"\\/:*?\"<>|").find(c) != WideStringView::npos;
}

}  // namespace

bool IsDrmMessage(std::string_view contentType) { return StartsWith(contentType, kDrmType); }

const char16_t* MediaFolder(std::string_view contentType) {
  const std::string type(contentType);
  const ContentType id = LookupContentType(type.c_str(), false);
  if (id >= kContentBmp && id <= kContentTiff) return kPicturesFolder;
  if (StartsWith(contentType, "audio/")) return kMusicFolder;
  if (StartsWith(contentType, "video/")) return kVideoFolder;
  return nullptr;
}

const char16_t* DownloadFolder(std::string_view contentType) {
  const char16_t* media = MediaFolder(contentType);
  return media != nullptr ? media : kDefaultFolder;
}

WideString SafeFileName(WideStringView offered) {
  // A quoted parameter's quotes are no part of the name.
  if (offered.size() >= 2 && offered.front() == u'"' && offered.back() == u'"')
    offered = offered.substr(1, offered.size() - 2);
  const std::size_t slash = offered.find_last_of(u"/\\");
  WideString name(slash == WideStringView::npos ? offered : offered.substr(slash + 1));
  // Blanks and dots at the end are dropped by the device's file system: "a. " would be "a".
  while (!name.empty() && (name.back() == u' ' || name.back() == u'.')) name.pop_back();
  if (name.empty() || std::any_of(name.begin(), name.end(), IsReserved)) return kUnnamed;
  if (name.size() > kMaxFileNameLength) {
    const std::size_t dot = name.rfind(u'.');
    const std::size_t kept = dot != WideString::npos && name.size() - dot <= kMaxKeptExtension ? name.size() - dot : 0;
    name.erase(kMaxFileNameLength - kept, name.size() - kMaxFileNameLength);
  }
  return name;
}

WideString ProposedFileName(std::string_view suggested, std::string_view url) {
  if (!suggested.empty()) return SafeFileName(NarrowToWide(suggested, 0));
  Url parsed;
  if (!parsed.Parse(url)) return kUnnamed;
  const char* path = parsed.GetPart(UrlPart::Path);
  const WideString wide = NarrowToWide(path != nullptr ? path : "", 0);
  if (wide.find_last_of(u"/\\") == WideString::npos) return kUnnamed;
  return SafeFileName(wide);
}

PathParts SplitPath(WideStringView path) {
  PathParts parts;
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t nameStart = slash == WideStringView::npos ? 0 : slash + 1;
  parts.folder = path.substr(0, nameStart);
  const WideStringView name = path.substr(nameStart);
  const std::size_t dot = name.rfind(u'.');
  parts.base = name.substr(0, dot);
  if (dot != WideStringView::npos) parts.extension = name.substr(dot);
  return parts;
}
