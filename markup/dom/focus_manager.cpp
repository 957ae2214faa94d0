#include "markup/dom/focus_manager.h"

#include <algorithm>

#include "base/text/text_conversion.h"
#include "markup/document/document.h"
#include "markup/dom/node.h"
#include "markup/view/view_links.h"

void FocusEntry::Register(Node& node, FocusManager& manager) {
  m_tabIndex = node.GetElement() ? node.GetElement()->GetIntAttribute(AttrTabindex, 0) : 0;
  manager.Append(this);
}

void FocusManager::Reset() {
  m_keys.clear();
  m_items.clear();
  m_current = kNone;
}

void FocusManager::ClearOrder() {
  m_keys.clear();
  m_current = kNone;
}

FocusItem* FocusManager::Find(FocusEntry* key) const {
  auto it = m_items.find(key);
  return it == m_items.end() ? nullptr : it->second;
}

FocusItem* FocusManager::Current() const { return m_current == kNone ? nullptr : Find(m_keys[m_current]); }

void FocusManager::SetCurrent(FocusEntry* key) {
  auto it = std::find(m_keys.begin(), m_keys.end(), key);
  m_current = (key && it != m_keys.end()) ? static_cast<int>(it - m_keys.begin()) : kNone;
}

FocusEntry* FocusManager::GetKeyAt(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_keys.size() ? m_keys[index] : nullptr;
}

bool FocusManager::IsCandidate(int index) const {
  FocusItem* item = Find(m_keys[index]);
  return item && !item->GetRect().IsAllZero() && item->IsFocusable();
}

namespace {

bool Within(const FocusRect& inner, const FocusRect& outer) {
  return inner.top >= outer.top && inner.bottom <= outer.bottom;
}

}  // namespace

FocusItem* FocusManager::Step(int direction, bool sameLine, bool peek) {
  const int count = static_cast<int>(m_keys.size());
  if (count == 0) return nullptr;
  const int first = direction > 0 ? 0 : count - 1;
  int found = kNone;
  if (m_current == kNone) {
    for (int i = first; i >= 0 && i < count; i += direction) {
      FocusItem* item = Find(m_keys[i]);
      if (item && item->IsFocusable()) {
        found = i;
        break;
      }
    }
    if (found == kNone) return nullptr;
  } else {
    FocusItem* currentItem = Find(m_keys[m_current]);
    if (!currentItem) return nullptr;
    int i = m_current;
    for (;;) {
      i += direction;
      if (i < 0 || i >= count) {
        // The order wraps only once the focused item has left the screen.
        if (currentItem->IsFocusable()) return nullptr;
        i = first;
      }
      if (i == m_current) return nullptr;
      if (IsCandidate(i)) break;
    }
    if (sameLine) {
      const FocusRect a = currentItem->GetRect();
      const FocusRect b = Find(m_keys[i])->GetRect();
      if (!Within(a, b) && !Within(b, a)) return nullptr;
    }
    found = i;
  }
  if (!peek) m_current = found;
  return Find(m_keys[found]);
}

void FocusManager::SortByTabIndex() {
  // Negative tab indexes count as 0: they follow the positive ones.
  auto rank = [](const FocusEntry* entry) {
    const std::int32_t index = entry->GetTabIndex();
    return index > 0 ? static_cast<std::int64_t>(index) : static_cast<std::int64_t>(INT32_MAX) + 1;
  };
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [&](const FocusEntry* a, const FocusEntry* b) { return rank(a) < rank(b); });
  m_current = kNone;
}

AccessKeyTarget* ViewLink::FindAccessKey(char16_t key) const {
  auto it = m_accessKeys.find(key);
  return it == m_accessKeys.end() ? nullptr : it->second;
}

void ViewLink::ScrollIntoView(Node* node) {
  if (m_view) m_view->ScrollIntoView(node, false);
}

void ViewLink::ScrollLines(int n) {
  if (m_view) m_view->ScrollLines(n);
}

void ViewLink::ScrollToTop() {
  if (m_view) m_view->ScrollTo(ViewPoint{0, 0});
}

void ViewLink::ScrollToBottom() {
  if (m_view) m_view->ScrollTo(ViewPoint{0, m_view->GetContentHeight()});
}

void ViewLink::PageUp() { PageBy(-1); }
void ViewLink::PageDown() { PageBy(+1); }

void ViewLink::PageBy(int direction) {
  if (!m_view) return;
  ViewPoint position = m_view->GetScrollPosition();
  const std::int64_t step = static_cast<std::int64_t>(m_view->GetViewHeight()) * 4 / 5;
  const std::int64_t y = std::clamp<std::int64_t>(position.y + direction * step, INT32_MIN, INT32_MAX);
  position.y = static_cast<std::int32_t>(y);
  m_view->ScrollTo(position);
}

void RegisterAccessKey(PolymorphicBase& holder, Node& node, AccessKeyTarget& target) {
  if (!node.GetElement()) return;
  const WideString key = NarrowToWide(node.GetElement()->GetAttribute(AttrAccesskey, ""), 0, true);
  if (key.empty()) return;
  holder.m_accessKey = key[0];
  node.GetDocument()->GetViewLink()->BindAccessKey(key[0], &target);
}
