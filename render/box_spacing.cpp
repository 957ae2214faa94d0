#include "render/box_spacing.h"

#include <functional>
#include <mutex>
#include <unordered_map>

namespace {

struct SpacingHash {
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

// Each value with the number of boxes holding it. The table serves every
// document of the process, whichever thread lays it out.
struct SpacingTable {
  std::mutex mutex;
  std::unordered_map<BoxSpacing, std::size_t, SpacingHash> held;
};

SpacingTable& Table() {
  // Never destroyed: boxes of objects destroyed at exit may still let go.
  static SpacingTable* table = new SpacingTable;
  return *table;
}

}  // namespace

constinit const BoxSpacing SharedSpacing::kNoSpacing;

void SharedSpacing::Set(const BoxSpacing& spacing) {
  if (m_spacing != nullptr ? *m_spacing == spacing : spacing.IsZero()) return;
  Release();
  if (spacing.IsZero()) return;
  SpacingTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.held.try_emplace(spacing, 0).first;
  ++it->second;
  m_spacing = &it->first;
}

void SharedSpacing::Release() {
  if (m_spacing == nullptr) return;
  SpacingTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.held.find(*m_spacing);
  if (--it->second == 0) table.held.erase(it);
  m_spacing = nullptr;
}

std::size_t SharedSpacing::DistinctValues() {
  SpacingTable& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.held.size();
}
