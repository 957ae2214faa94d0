// Margins, borders and paddings of boxes. Most boxes of a page (text,
// spans, list items, cells) have none, and those that have some share a few
// distinct values among tens of thousands of boxes: each distinct value is
// kept once, counted by the boxes that hold it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

struct BoxEdges {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const BoxEdges&) const = default;
};

struct BoxSpacing {
  BoxEdges margin;
  BoxEdges border;
  BoxEdges padding;

  bool IsZero() const { return margin.IsZero() && border.IsZero() && padding.IsZero(); }
  bool operator==(const BoxSpacing&) const = default;
};

// One box's spacing: all zero until set, a shared value after.
class SharedSpacing {
 public:
  SharedSpacing() = default;
  ~SharedSpacing() { Release(); }
  SharedSpacing(const SharedSpacing&) = delete;
  SharedSpacing& operator=(const SharedSpacing&) = delete;

  const BoxSpacing& Get() const { return m_held != nullptr ? m_held->first : kNoSpacing; }
  // The value held; null while all zero.
  const BoxSpacing* Held() const { return m_held != nullptr ? &m_held->first : nullptr; }
  // Holds `spacing` in place of the value held; all zero holds none.
  // Throws std::bad_alloc when a new value cannot be kept.
  void Set(const BoxSpacing& spacing);
  // Holds what `other` holds, without looking the value up.
  void Share(const SharedSpacing& other);

  // The distinct values the boxes of all documents hold.
  static std::size_t DistinctValues();

 private:
  // A distinct value and the number of holders: an entry of the table.
  using HeldValue = std::pair<const BoxSpacing, std::atomic<std::size_t>>;
  friend class SpacingTable;

  void Release();

  static const BoxSpacing kNoSpacing;
  HeldValue* m_held = nullptr;
};
