/*
 * Resolves where a picture comes from and tracks whether one is present, leaving reading and
 * decoding to subclasses. Pictures arrive either through Load, from the source fixed at
 * construction, or through SetData.
 */
#include "render/image_object.h"

#include "markup/document/document.h"
#include "render/document_view.h"

namespace {

// "file:///dir/a.png" becomes "/dir/a.png", "file:///\share\a.png" "\share\a.png".
WideString LocalPath(WideStringView url) {
  const std::size_t colon = url.find(u':');
  if (colon == WideStringView::npos) return WideString();
  std::size_t at = colon + 1;
  std::size_t slashes = 0;
  while (at + slashes < url.size() && url[at + slashes] == u'/') ++slashes;
  // Keeps just the last slash of the run, as the root of the path.
  if (slashes > 0) at += slashes - 1;
  if (at + 1 < url.size() && url[at] == u'/' && url[at + 1] == u'\\') ++at;
  return WideString(url.substr(at));
}

}  // namespace

ImageObject::ImageObject(WideStringView source, DocumentView& view) : m_view(view) {
  if (!source.empty() && source[0] == u':') {
    m_source = WideString(source);
    return;
  }
  const WideString resolved = view.GetDocument().ResolveUrl(source, true);
  if (!resolved.empty()) m_source = LocalPath(resolved);
}

bool ImageObject::Load() {
  // A failed load leaves the flag unset, so a later call tries again.
  if (m_loaded || m_source.empty()) return m_loaded;
  if (LoadSource()) m_loaded = true;
  return m_loaded;
}

// The flag follows the latest decode: bytes that fail leave the object not loaded, even if it was
// before.
void ImageObject::SetData(const unsigned char* bytes, std::size_t length) { m_loaded = Decode(bytes, length); }
