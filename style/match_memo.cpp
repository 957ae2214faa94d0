#include "style/match_memo.h"

#include "style/style_node.h"

MatchMemo::Entry& MatchMemo::Find(const StyleNode& node, bool caseInsensitive, std::uint32_t medium, bool& made) {
  // The id's length keeps "a" + "bc" apart from "ab" + "c".
  const WideStringView id = node.GetIdText();
  const WideStringView classes = node.GetClassText();
  m_key.clear();
  m_key.push_back(static_cast<char16_t>(node.GetElementId()));
  m_key.push_back(static_cast<char16_t>(medium << 1 | (caseInsensitive ? 1 : 0)));
  m_key.push_back(static_cast<char16_t>(id.size() & 0xFFFF));
  m_key.push_back(static_cast<char16_t>(id.size() >> 16));
  m_key.append(id);
  m_key.append(classes);
  if (auto it = m_entries.find(m_key); it != m_entries.end()) {
    made = false;
    return it->second;
  }
  if (m_entries.size() >= kMaxEntries) m_entries.clear();
  made = true;
  return m_entries[m_key];
}
