// The winning declarations of the sheets for elements that no rule selects
// by more than their own type, id and class: an element alike in these
// three to an earlier one takes its table without matching the rules again.
// (Elements with an id are each alone and better not kept here.)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/sys/wide_string.h"
#include "style/cascade_table.h"
#include "style/computed_style_cache.h"

class StyleNode;

class MatchMemo {
 public:
  struct Entry {
    // Some rule tried for such elements looks at their ancestors or
    // siblings: each is matched on its own, and `table` stays empty.
    bool contextual = false;
    CascadeTable table;
    // The style last computed from `table`.
    ComputedStyleCache::LastStyle last;
  };

  // The entry for the node's type, id and class under the case rule and
  // medium; `made` tells an entry made now, which the caller fills.
  Entry& Find(const StyleNode& node, bool caseInsensitive, std::uint32_t medium, bool& made);
  // Due whenever a sheet changes or goes: the tables point into the sheets.
  void Clear();

 private:
  // Bounds what a page of ever different classes can take here.
  static constexpr std::size_t kMaxEntries = 4096;
  static constexpr std::size_t kRecentSlots = 16;

  Entry& Find(char16_t element, char16_t flags, WideStringView id, WideStringView classes, bool& made);

  // An entry found lately for an element without an id: the elements of a
  // page repeat a few types and classes, and find theirs here without
  // making and hashing the whole key.
  struct Recent {
    Entry* entry = nullptr;
    char16_t element = 0;
    char16_t flags = 0;
    std::u16string classes;
  };

  std::unordered_map<std::u16string, Entry> m_entries;
  std::u16string m_key;  // the key being looked up, kept to reuse its memory
  std::array<Recent, kRecentSlots> m_recent;
};
