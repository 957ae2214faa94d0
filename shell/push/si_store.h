// Where a push client keeps the SIs it presented, by si-id, so that a later
// SI with the same si-id can replace or delete the earlier one.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

class SiStore {
 public:
  virtual ~SiStore() = default;
  // The stored SI's source text; false when none is stored under `siId`.
  virtual bool GetAt(const std::string& siId, std::string* source) = 0;
  virtual void SetAt(const std::string& siId, const std::string& source) = 0;
  virtual void DeleteAt(const std::string& siId) = 0;
};

// The browser's own store: it keeps nothing, so every SI stands alone.
class NullSiStore : public SiStore {
 public:
  bool GetAt(const std::string&, std::string*) override { return false; }
  void SetAt(const std::string&, const std::string&) override {}
  void DeleteAt(const std::string&) override {}
};

// Keeps the last kMaxEntries SIs in memory; the oldest goes first.
class MemorySiStore : public SiStore {
 public:
  static constexpr std::size_t kMaxEntries = 256;

  bool GetAt(const std::string& siId, std::string* source) override;
  void SetAt(const std::string& siId, const std::string& source) override;
  void DeleteAt(const std::string& siId) override;
  std::size_t Size() const { return m_entries.size(); }

 private:
  std::deque<std::pair<std::string, std::string>> m_entries;
};
