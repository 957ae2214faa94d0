#include "render/box_spacing.h"

#include <functional>
#include <mutex>
#include <unordered_map>

// Each distinct value with the number of boxes holding it. The table serves
// every document of the process, whichever thread lays it out. Looking a
// value up, and letting the last holder's value go, take the table's lock;
// one more or one fewer holder of a value that stays held only counts.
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
    held.second.fetch_add(1, std::memory_order_relaxed);
    return &held;
  }

  // The record stays while its holder, who asks, holds it.
  static void HoldAgain(SharedSpacing::HeldValue* held) { held->second.fetch_add(1, std::memory_order_relaxed); }

  // One holder fewer; the value goes with its last one.
  void LetGo(SharedSpacing::HeldValue* held) {
    // Read while still held: once let go, the record may go at any time.
    const BoxSpacing value = held->first;
    if (held->second.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Another box may have looked the value up meanwhile, and even let it go
    // again, erasing the record: it is found again by its value, and goes
    // only while no one holds it (a holder of none takes it only under the lock).
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_held.find(value);
    if (it != m_held.end() && it->second.load(std::memory_order_relaxed) == 0) m_held.erase(it);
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
  std::unordered_map<BoxSpacing, std::atomic<std::size_t>, Hash> m_held;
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
  SpacingTable::HoldAgain(other.m_held);
  m_held = other.m_held;
}

void SharedSpacing::Release() {
  if (m_held == nullptr) return;
  SpacingTable::Instance().LetGo(m_held);
  m_held = nullptr;
}

std::size_t SharedSpacing::DistinctValues() { return SpacingTable::Instance().Size(); }
