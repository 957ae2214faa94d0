/*
 * Holds SI sources in a deque ordered by last write and searched linearly, with at most one entry
 * per si-id.
 */
#include "shell/push/si_store.h"

bool MemorySiStore::GetAt(const std::string& siId, std::string* source) {
  for (const auto& entry : m_entries) {
    if (entry.first == siId) {
      *source = entry.second;
      return true;
    }
  }
  return false;
}

void MemorySiStore::SetAt(const std::string& siId, const std::string& source) {
  DeleteAt(siId);
  // Comes after the delete, so rewriting a stored si-id in a full store evicts no other.
  if (m_entries.size() >= kMaxEntries) m_entries.pop_front();
  m_entries.emplace_back(siId, source);
}

void MemorySiStore::DeleteAt(const std::string& siId) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->first == siId) {
      m_entries.erase(it);
      return;
    }
  }
}
