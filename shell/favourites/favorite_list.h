// The user's favourites: each a name, an address and a rate from 0 to 10,
// kept in display order and stored in the registry subkey "Favorites" as
// one string value per favourite, named by the favourite and holding its
// name, a line feed, its address, a line feed and the rate in decimal.
//
// Registry value names do not tell letter case apart, so neither do the
// names here: "News" and "news" are one favourite, and storing one replaces
// the other. A favourite's name and its formatted value are bounded by what
// loading reads back (255 and 1285 characters), and neither name nor
// address may hold a line break, which would split the value.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/sys/wide_string.h"
#include "platform/sys/win_types.h"

class RegistryStore;

struct Favorite {
  static constexpr unsigned kMaxRate = 10;

  WideString name;
  WideString address;
  unsigned rate = 0;

  // Reads a stored value: the name up to the first line feed, the address
  // up to the next (or the end), the rate from the decimal digits that
  // follow. A value without a line feed leaves the favourite empty.
  void Parse(WideStringView text);
  WideString Format() const;
  // Whether the favourite can be stored and read back as it is: a name of
  // at most kMaxNameLength characters, a formatted value of at most
  // kMaxValueLength, and no line break in name or address.
  bool Storable() const;
};

// 0 keeps the stored order; then name, address and rate, each ascending
// and descending. Texts compare by character code.
enum FavoriteSortMode : DWORD {
  kSortStored = 0,
  kSortNameAscending = 1,
  kSortNameDescending = 2,
  kSortAddressAscending = 3,
  kSortAddressDescending = 4,
  kSortRateAscending = 5,
  kSortRateDescending = 6,
};

class FavoriteList {
 public:
  static constexpr const char16_t* kSubkey = u"Favorites";
  // What loading reads, terminators included.
  static constexpr DWORD kNameCapacity = 256;
  static constexpr DWORD kTextCapacity = 1286;
  static constexpr std::size_t kMaxNameLength = kNameCapacity - 1;
  static constexpr std::size_t kMaxValueLength = kTextCapacity - 1;

  explicit FavoriteList(RegistryStore& registry) : m_registry(registry) {}
  FavoriteList(const FavoriteList&) = delete;
  FavoriteList& operator=(const FavoriteList&) = delete;

  // Appends one favourite per string value of "Favorites"; a value too
  // large to read is left out and the ones after it still load.
  void Load();
  void Free() { m_items.clear(); }

  // The index of the favourite with that name (without regard to case), or -1.
  int Find(WideStringView name) const;
  // Replaces the favourite of the same name, or appends it; then writes
  // its value. Answers its index.
  int Store(const Favorite& favorite);
  // Gives the favourite at `index` a new name, address and rate and writes
  // it. A changed name's old value is deleted, and another favourite that
  // carried the new name is dropped. Answers the favourite's new index.
  int Replace(int index, const Favorite& favorite);
  // Deletes the favourite and its value.
  void Remove(int index);
  void Sort(FavoriteSortMode mode);

  std::size_t Size() const { return m_items.size(); }
  bool Empty() const { return m_items.empty(); }
  const Favorite& At(std::size_t index) const { return *m_items[index]; }

 private:
  void Write(const Favorite& favorite);

  RegistryStore& m_registry;
  std::vector<std::unique_ptr<Favorite>> m_items;
};
