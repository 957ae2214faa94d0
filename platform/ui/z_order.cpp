#include "platform/ui/z_order.h"

#include "platform/ui/window_manager.h"

namespace platform {
namespace {

// Room left between neighbours: a window put between two others takes the
// middle, so many fit before the level is renumbered.
constexpr std::int64_t kGap = std::int64_t{1} << 20;

}  // namespace

HWND ZOrder::Top() const { return m_places.empty() ? nullptr : m_places.begin()->second; }

HWND ZOrder::Bottom() const { return m_places.empty() ? nullptr : m_places.rbegin()->second; }

bool ZOrder::Contains(const Window& window) const {
  auto at = m_places.find(window.zKey);
  return at != m_places.end() && at->second == window.handle;
}

HWND ZOrder::Above(const Window& window) const {
  auto at = m_places.find(window.zKey);
  if (at == m_places.end() || at->second != window.handle || at == m_places.begin()) return nullptr;
  return std::prev(at)->second;
}

HWND ZOrder::Below(const Window& window) const {
  auto at = m_places.find(window.zKey);
  if (at == m_places.end() || at->second != window.handle) return nullptr;
  ++at;
  return at == m_places.end() ? nullptr : at->second;
}

void ZOrder::PushTop(Window& window) {
  window.zKey = m_places.empty() ? 0 : m_places.begin()->first - kGap;
  m_places.emplace(window.zKey, window.handle);
}

void ZOrder::PushBottom(Window& window) {
  window.zKey = m_places.empty() ? 0 : m_places.rbegin()->first + kGap;
  m_places.emplace(window.zKey, window.handle);
}

void ZOrder::PlaceBelow(Window& window, const Window& above) {
  auto at = m_places.find(above.zKey);
  if (at == m_places.end()) return PushTop(window);
  auto next = std::next(at);
  if (next == m_places.end()) return PushBottom(window);
  if (next->first - at->first < 2) {
    Spread();
    at = m_places.find(above.zKey);
    next = std::next(at);
  }
  window.zKey = at->first + (next->first - at->first) / 2;
  m_places.emplace(window.zKey, window.handle);
}

void ZOrder::Remove(const Window& window) {
  auto at = m_places.find(window.zKey);
  if (at != m_places.end() && at->second == window.handle) m_places.erase(at);
}

std::vector<HWND> ZOrder::Windows() const {
  std::vector<HWND> windows;
  windows.reserve(m_places.size());
  for (const auto& [key, window] : m_places) windows.push_back(window);
  return windows;
}

void ZOrder::Spread() {
  Places spread;
  std::int64_t key = 0;
  for (const auto& [old, handle] : m_places) {
    if (auto w = FindWindowRecord(handle)) w->zKey = key;
    spread.emplace_hint(spread.end(), key, handle);
    key += kGap;
  }
  m_places = std::move(spread);
}

}  // namespace platform
