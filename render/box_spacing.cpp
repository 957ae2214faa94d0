#include "render/box_spacing.h"

#include <functional>
#include <mutex>
#include <unordered_map>

// Each distinct value with the number of boxes holding it. The table serves
// every document of the process, whichever thread lays it out.
class SpacingTable {
 public:
  static SpacingTable& Instance() {
    // Never destroyed: boxes of objects destroyed at exit may still let go.
    static SpacingTable* table = new SpacingTable;
    return *table;
  }

  // The value's record with one more holder.
  SharedSpacing::HeldValue* Hold(const BoxSpacing& spacing) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SharedSpacing::HeldValue& held = *m_held.try_emplace(spacing, 0).first;
    ++held.second;
    return &held;
  }

  void HoldAgain(SharedSpacing::HeldValue* held) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++held->second;
  }

  // One holder fewer; the value goes with its last one.
  void LetGo(SharedSpacing::HeldValue* held) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--held->second != 0) return;
    // Erased by a copy: the key goes with the entry.
    const BoxSpacing value = held->first;
    m_held.erase(value);
  }

  std::size_t Size() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held.size();
  }

 private:
  struct Hash {
    std::size_t operator()(const BoxSpacing& spacing) const {
      std::size_t hash = 0;
      for (const BoxEdges* edges : {&spacing.margin, &spacing.border, &spacing.padding}) {
        for (std::int32_t side : {edges->left, edges->top, edges->right, edges->bottom}) {
          hash = hash * 31 + std::hash<std::int32_t>()(side);
        }
      }
      return hash;
    }
  };

  std::mutex m_mutex;
  std::unordered_map<BoxSpacing, std::size_t, Hash> m_held;
};

constinit const BoxSpacing SharedSpacing::kNoSpacing;

void SharedSpacing::Set(const BoxSpacing& spacing) {
  if (m_held != nullptr ? m_held->first == spacing : spacing.IsZero()) return;
  Release();
  if (spacing.IsZero()) return;
  m_held = SpacingTable::Instance().Hold(spacing);
}

void SharedSpacing::Share(const SharedSpacing& other) {
  if (m_held == other.m_held) return;
  Release();
  if (other.m_held == nullptr) return;
  SpacingTable::Instance().HoldAgain(other.m_held);
  m_held = other.m_held;
}

void SharedSpacing::Release() {
  if (m_held == nullptr) return;
  SpacingTable::Instance().LetGo(m_held);
  m_held = nullptr;
}

std::size_t SharedSpacing::DistinctValues() { return SpacingTable::Instance().Size(); }
