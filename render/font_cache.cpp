#include "render/font_cache.h"

#include <algorithm>
#include <cstring>

FontCache& FontCache::Instance() {
  // Never destroyed: fonts may still be released while the program exits.
  static auto* cache = new FontCache;
  return *cache;
}

FontCache::Key FontCache::KeyOf(const LOGFONTW& description) {
  Key key;
  std::memcpy(key.data(), &description, sizeof(LOGFONTW));
  return key;
}

HFONT FontCache::Find(const LOGFONTW& description) {
  auto it = m_entries.find(KeyOf(description));
  if (it == m_entries.end()) return nullptr;
  ++it->second.count;
  return it->second.font;
}

HFONT FontCache::Add(const LOGFONTW& description) {
  HFONT font = CreateFontIndirectW(&description);
  if (font != nullptr) m_entries[KeyOf(description)] = Entry{1, font, nullptr};
  return font;
}

void FontCache::Release(const LOGFONTW& description) {
  auto it = m_entries.find(KeyOf(description));
  if (it == m_entries.end() || --it->second.count > 0) return;
  DeleteObject(it->second.font);
  m_entries.erase(it);
}

FontMetrics* FontCache::Metrics(const LOGFONTW& description) {
  auto it = m_entries.find(KeyOf(description));
  if (it == m_entries.end()) return nullptr;
  Entry& entry = it->second;
  if (entry.metrics == nullptr) entry.metrics = std::make_unique<FontMetrics>(entry.font);
  return entry.metrics.get();
}

int FontCache::Count(const LOGFONTW& description) const {
  auto it = m_entries.find(KeyOf(description));
  return it == m_entries.end() ? 0 : it->second.count;
}

namespace {
int FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // the first match is enough
}
}  // namespace

bool FontCache::HasFace(HDC dc, const LOGFONTW& description) {
  const WCHAR* name = description.lfFaceName;
  std::u16string face(name, std::find(name, name + LF_FACESIZE, u'\0'));
  // Pages name the faces: a page of ever new names must not grow this for
  // the rest of the run. Forgetting costs only asking again.
  if (m_faces.size() >= kMaxFaces && !m_faces.contains({face, description.lfCharSet})) m_faces.clear();
  auto [it, added] = m_faces.try_emplace({std::move(face), description.lfCharSet}, false);
  if (added) {
    LOGFONTW query = description;
    EnumFontFamiliesExW(dc, &query, FoundFace, reinterpret_cast<LPARAM>(&it->second), 0);
  }
  return it->second;
}
