/*
 * Keeps the page's sub-resources by URL and by serial number, and decodes pictures that style
 * sheets use. m_entries and m_live change together under the lock.
 */
#include "markup/document/document_resource.h"

void DocumentResource::DecodeImage(DocumentViewLink* view) {
  // The body of a plain img entry is not decoded here unless a style sheet names it too.
  if (m_kind != kResourceStylePicture && !m_usedByStyleSheet) return;
  if (!m_picture) {
    if (!view) return;
    m_picture = view->CreateAnimatedImage();
    if (!m_picture) return;
  }
  if (!m_body.empty()) m_picture->Load(m_body.data(), m_body.size(), 1);
}

std::pair<DocumentResource*, bool> ResourceMap::Insert(const std::string& key, DocumentResource&& entry) {
  std::lock_guard<std::mutex> hold(m_lock);
  auto [it, inserted] = m_entries.try_emplace(key, std::move(entry));
  // For a key already present, try_emplace leaves `entry` unmoved and no serial number is used up.
  if (inserted) {
    it->second.m_serial = m_nextSerial++;
    m_live.emplace(it->second.m_serial, key);
  }
  return {&it->second, inserted};
}

// Map nodes do not move, so the pointer survives later inserts.
DocumentResource* ResourceMap::Find(const std::string& key) {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

DocumentResource* ResourceMap::FindBySerial(std::uint64_t serial) {
  auto live = m_live.find(serial);
  return Find(live == m_live.end() ? std::string() : live->second);
}

std::optional<std::string> ResourceMap::LookupUrl(std::uint64_t serial) const {
  std::lock_guard<std::mutex> hold(m_lock);
  auto it = m_live.find(serial);
  if (it == m_live.end()) return std::nullopt;
  return it->second;
}

bool ResourceMap::IsLive(std::uint64_t serial) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_live.count(serial) != 0;
}

// m_nextSerial is left alone: after serials 1 to 3, the next page starts at 4.
void ResourceMap::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.clear();
  m_live.clear();
}
