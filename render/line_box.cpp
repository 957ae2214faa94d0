/*
 * Keeps a block's lines and the room on them. NewLine takes its rectangle from the float band
 * below the current line, and Add then uses up width and stretches the line where content needs
 * more. References to lines hold until the list next reallocates.
 */
#include "render/line_box.h"

#include <algorithm>

#include "render/layout_limits.h"

// A big page has a line for every few words: its room is derived, not kept.
static_assert(sizeof(LineBox) <= 24);

void LineBox::Init(const Band& band) {
  left = band.left;
  top = band.top;
  right = band.right;
  bottom = band.bottom;
  used = 0;
  flags = kEmpty;
}

void LineBox::Add(std::int32_t w, std::int32_t h) {
  used = layout::Add(used, w);
  flags &= static_cast<std::uint8_t>(~kEmpty);
  const std::int32_t room = Free();
  if (room < 0) right = layout::Sub(right, room);
  if (bottom - top < h) bottom = layout::Add(top, h);
}

LineBox& LineList::NewLine(FloatContext& floats, std::int32_t width) {
  SyncBandTop(floats);
  LineBox line;
  line.Init(floats.FindBand(width));
  // Must precede Data(), which points to other storage once the list has grown.
  if (m_count == m_capacity) Grow();
  LineBox& added = Data()[m_count] = line;
  ++m_count;
  return added;
}

void LineList::Grow() {
  const int capacity = m_capacity < 4 ? 4 : m_capacity * 2;
  auto heap = std::make_unique_for_overwrite<LineBox[]>(std::size_t(capacity));
  std::copy(Data(), Data() + m_count, heap.get());
  m_heap = std::move(heap);
  m_capacity = capacity;
}

void LineList::ShrinkToFit() {
  if (m_heap == nullptr || m_count == m_capacity) return;
  if (m_count <= 1) {
    // The line is copied back in place before its heap storage goes.
    if (m_count == 1) m_first = m_heap[0];
    m_heap.reset();
    m_capacity = 1;
    return;
  }
  auto heap = std::make_unique_for_overwrite<LineBox[]>(std::size_t(m_count));
  std::copy(m_heap.get(), m_heap.get() + m_count, heap.get());
  m_heap = std::move(heap);
  m_capacity = m_count;
}

LineBox& LineList::CurrentOrNew(FloatContext& floats, std::int32_t width) {
  if (LineBox* line = Current()) return *line;
  return NewLine(floats, width);
}

// Keeps the storage, so a new layout can refill it.
void LineList::Clear() { m_count = 0; }

void LineList::SyncBandTop(FloatContext& floats) const {
  if (m_count > 0) floats.m_band.top = Data()[m_count - 1].bottom;
}
