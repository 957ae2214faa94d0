#include "render/image/image_timer_map.h"

ImageTimerMap& ImageTimerMap::Instance() {
  static ImageTimerMap map;
  return map;
}

AnimatedImage* ImageTimerMap::Take(UINT_PTR id) {
  auto it = m_entries.find(id);
  if (it == m_entries.end()) return nullptr;
  AnimatedImage* image = it->second.image;
  m_entries.erase(it);
  return image;
}

std::vector<UINT_PTR> ImageTimerMap::RemoveAll(const AnimatedImage* image) {
  std::vector<UINT_PTR> ids;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->second.image == image) {
      ids.push_back(it->first);
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
  return ids;
}

std::vector<std::pair<UINT_PTR, ImageTimerMap::Entry>> ImageTimerMap::EntriesOf(const AnimatedImage* image) const {
  std::vector<std::pair<UINT_PTR, Entry>> found;
  for (const auto& entry : m_entries) {
    if (entry.second.image == image) found.push_back(entry);
  }
  return found;
}
