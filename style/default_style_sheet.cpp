// The default style sheet: the program's resource of type "CSS", id 10001,
// UTF-16 little-endian text with a byte-order mark.
#include "base/url/url.h"
#include "platform/sys/resources.h"
#include "style/css_parser.h"
#include "style/style_sheet_set.h"

namespace {
constexpr UINT kDefaultStyleSheetId = 10001;
}

std::unique_ptr<StyleSheet> LoadDefaultStyleSheet() {
  HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kDefaultStyleSheetId), u"CSS");
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  DWORD size = SizeofResource(nullptr, resource);
  if (!bytes || size < 2) return nullptr;
  // The bytes are little-endian UTF-16; copied so that alignment does not matter.
  WideString text(size / 2, u'\0');
  const auto* data = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  WideTextStream stream(text);
  Url base;
  base.Set("_default.css", false);
  CssParser parser;
  return parser.ParseStyleSheet(kOriginUserAgent, stream, base, CssMedia::kAll, CascadeOrder(), nullptr);
}
