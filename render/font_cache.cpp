#include "render/font_cache.h"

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
  if (font != nullptr) m_entries[KeyOf(description)] = Entry{1, font};
  return font;
}

void FontCache::Release(const LOGFONTW& description) {
  auto it = m_entries.find(KeyOf(description));
  if (it == m_entries.end() || --it->second.count > 0) return;
  DeleteObject(it->second.font);
  m_entries.erase(it);
}

int FontCache::Count(const LOGFONTW& description) const {
  auto it = m_entries.find(KeyOf(description));
  return it == m_entries.end() ? 0 : it->second.count;
}
