// The lines of a block box. Everything the block's content places (text
// fragments, inline and replaced boxes, whole child blocks) goes into these
// lines from left to right; inline content records positions as a line
// index and an offset from the line's left edge, so moving or aligning a
// line moves what stands on it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "render/float_context.h"
#include "render/layout_limits.h"

struct LineBox {
  static constexpr std::uint8_t kHoldsBlock = 1;
  static constexpr std::uint8_t kEmpty = 4;

  // Takes the band's rectangle; nothing placed yet.
  void Init(const Band& band);
  // Places w pixels (negative gives room back) of height h. A line too
  // narrow widens to the right instead of reporting negative room.
  void Add(std::int32_t w, std::int32_t h);
  // Whether w pixels still fit; an empty line takes anything.
  bool Fits(std::int32_t w) const { return Free() >= w || (flags & kEmpty) != 0; }
  std::int32_t GetUsedWidth() const { return used; }
  // The room left on the line.
  std::int32_t Free() const { return layout::Sub(layout::Sub(right, left), used); }
  bool HoldsBlock() const { return (flags & kHoldsBlock) != 0; }

  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t used = 0;
  std::uint8_t flags = kEmpty;
};

// Most blocks of a page (headings, list items, cells) hold one line: that
// one lives in place; more go to the heap, which grows from four lines on.
class LineList {
 public:
  // Opens a line below the current one, on a band at least `width` wide,
  // and makes it current.
  LineBox& NewLine(FloatContext& floats, std::int32_t width);
  LineBox& CurrentOrNew(FloatContext& floats, std::int32_t width);
  // The line opened last: lines are only ever added below.
  LineBox* Current() { return m_count == 0 ? nullptr : &Data()[m_count - 1]; }
  int CurrentIndex() const { return m_count - 1; }
  void Clear();
  // Gives back the room beyond the lines held, once the block has placed
  // everything: most multi-line blocks hold a few lines.
  void ShrinkToFit();
  // Moves the band's top to the bottom of the current line.
  void SyncBandTop(FloatContext& floats) const;

  int Count() const { return m_count; }
  bool Empty() const { return m_count == 0; }
  // Null outside the list.
  LineBox* At(int index) { return index < 0 || index >= Count() ? nullptr : &Data()[index]; }
  const LineBox* At(int index) const { return index < 0 || index >= Count() ? nullptr : &Data()[index]; }
  std::span<LineBox> Lines() { return {Data(), std::size_t(m_count)}; }
  std::span<const LineBox> Lines() const { return {Data(), std::size_t(m_count)}; }

 private:
  LineBox* Data() { return m_heap != nullptr ? m_heap.get() : &m_first; }
  const LineBox* Data() const { return m_heap != nullptr ? m_heap.get() : &m_first; }
  // Room for one more line.
  void Grow();

  std::unique_ptr<LineBox[]> m_heap;
  int m_count = 0;
  int m_capacity = 1;
  LineBox m_first;
};
