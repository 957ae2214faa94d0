#include "shell/favourites/favorite_list.h"

#include <algorithm>
#include <string>

#include "shell/settings/registry_store.h"

namespace {

constexpr char16_t kSeparator = u'\n';

bool HasLineBreak(WideStringView text) { return text.find_first_of(u"\r\n") != WideStringView::npos; }

// Two texts by character code; the sort's ascending order.
int Compare(const WideString& a, const WideString& b) { return a.compare(b); }

}  // namespace

void Favorite::Parse(WideStringView text) {
  name.clear();
  address.clear();
  rate = 0;
  const std::size_t first = text.find(kSeparator);
  if (first == WideStringView::npos) return;
  name = text.substr(0, first);
  const std::size_t second = text.find(kSeparator, first + 1);
  address = text.substr(first + 1, second == WideStringView::npos ? WideStringView::npos : second - first - 1);
  if (second == WideStringView::npos) return;
  // Enough digits to pass the largest rate, not so many that the number overflows.
  for (std::size_t i = second + 1; i < text.size() && platform::IsDigit16(text[i]) && rate <= kMaxRate; ++i)
    rate = rate * 10 + static_cast<unsigned>(text[i] - u'0');
  rate = std::min(rate, kMaxRate);
}

WideString Favorite::Format() const {
  const std::string number = std::to_string(rate);
  return name + kSeparator + address + kSeparator + WideString(number.begin(), number.end());
}

bool Favorite::Storable() const {
  return name.size() <= FavoriteList::kMaxNameLength && Format().size() <= FavoriteList::kMaxValueLength &&
         !HasLineBreak(name) && !HasLineBreak(address);
}

void FavoriteList::Load() {
  m_registry.EnumStringValues(kSubkey, kNameCapacity, kTextCapacity, [this](WideStringView, WideStringView text) {
    auto favorite = std::make_unique<Favorite>();
    favorite->Parse(text);
    m_items.push_back(std::move(favorite));
  });
}

int FavoriteList::Find(WideStringView name) const {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (platform::EqualsNoCase16(m_items[i]->name, name)) return static_cast<int>(i);
  }
  return -1;
}

int FavoriteList::Store(const Favorite& favorite) {
  int index = Find(favorite.name);
  if (index < 0) {
    m_items.push_back(std::make_unique<Favorite>());
    index = static_cast<int>(m_items.size() - 1);
  }
  *m_items[static_cast<std::size_t>(index)] = favorite;
  Write(favorite);
  return index;
}

int FavoriteList::Replace(int index, const Favorite& favorite) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return -1;
  Favorite& target = *m_items[static_cast<std::size_t>(index)];
  // The old name's value goes as the new one comes, in one step for the other programs of the device.
  const platform::RegistryUpdate update;
  int other = -1;
  if (target.name != favorite.name) {
    m_registry.DeleteValue(kSubkey, target.name);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (static_cast<int>(i) != index && platform::EqualsNoCase16(m_items[i]->name, favorite.name))
        other = static_cast<int>(i);
    }
  }
  target = favorite;
  Write(target);
  // The other favourite's value is the one just written.
  if (other >= 0) {
    m_items.erase(m_items.begin() + other);
    if (other < index) --index;
  }
  return index;
}

void FavoriteList::Remove(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return;
  m_registry.DeleteValue(kSubkey, m_items[static_cast<std::size_t>(index)]->name);
  m_items.erase(m_items.begin() + index);
}

void FavoriteList::Sort(FavoriteSortMode mode) {
  auto key = [mode](const Favorite& a, const Favorite& b) {
    switch (mode) {
      case kSortNameAscending: return Compare(a.name, b.name) < 0;
      case kSortNameDescending: return Compare(a.name, b.name) > 0;
      case kSortAddressAscending: return Compare(a.address, b.address) < 0;
      case kSortAddressDescending: return Compare(a.address, b.address) > 0;
      case kSortRateAscending: return a.rate < b.rate;
      case kSortRateDescending: return a.rate > b.rate;
      default: return false;
    }
  };
  if (mode == kSortStored) return;
  std::stable_sort(m_items.begin(), m_items.end(),
                   [&](const std::unique_ptr<Favorite>& a, const std::unique_ptr<Favorite>& b) { return key(*a, *b); });
}

void FavoriteList::Write(const Favorite& favorite) {
  m_registry.WriteString(kSubkey, favorite.name, favorite.Format(), true);
}
