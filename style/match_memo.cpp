#include "style/match_memo.h"

#include "style/style_node.h"

MatchMemo::Entry& MatchMemo::Find(const StyleNode& node, bool caseInsensitive, std::uint32_t medium, bool& made) {
  const WideStringView id = node.GetIdText();
  const WideStringView classes = node.GetClassText();
  const auto element = static_cast<char16_t>(node.GetElementId());
  const auto flags = static_cast<char16_t>(medium << 1 | (caseInsensitive ? 1 : 0));
  Recent* recent = nullptr;
  if (id.empty()) {
    recent = &m_recent[(element * 31u + classes.size() * 7u + (classes.empty() ? 0u : classes[0])) % kRecentSlots];
    if (recent->entry != nullptr && recent->element == element && recent->flags == flags &&
        WideStringView(recent->classes) == classes) {
      made = false;
      return *recent->entry;
    }
  }
  Entry& entry = Find(element, flags, id, classes, made);
  if (recent != nullptr) {
    recent->entry = &entry;
    recent->element = element;
    recent->flags = flags;
    recent->classes.assign(classes.data(), classes.size());
  }
  return entry;
}

void MatchMemo::Clear() {
  for (Recent& recent : m_recent) recent.entry = nullptr;
  m_entries.clear();
}

MatchMemo::Entry& MatchMemo::Find(char16_t element, char16_t flags, WideStringView id, WideStringView classes,
                                  bool& made) {
  // The id's length keeps "a" + "bc" apart from "ab" + "c".
  m_key.clear();
  m_key.push_back(element);
  m_key.push_back(flags);
  m_key.push_back(static_cast<char16_t>(id.size() & 0xFFFF));
  m_key.push_back(static_cast<char16_t>(id.size() >> 16));
  m_key.append(id);
  m_key.append(classes);
  if (auto it = m_entries.find(m_key); it != m_entries.end()) {
    made = false;
    return it->second;
  }
  if (m_entries.size() >= kMaxEntries) Clear();
  made = true;
  return m_entries[m_key];
}
