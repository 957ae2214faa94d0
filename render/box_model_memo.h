// The spacing each computed style gives a box, kept for one layout pass: a
// page's tens of thousands of boxes share a few dozen styles. Only spacing
// that does not depend on the containing block is kept; the pass's styles
// stay alive (and unchanged) while it runs, so a style's address names it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/box_spacing.h"

class ComputedStyle;

class BoxModelMemo {
 public:
  const SharedSpacing* Find(const ComputedStyle* style) const {
    const Entry& entry = m_entries[Slot(style)];
    return entry.style == style ? &entry.spacing : nullptr;
  }
  void Keep(const ComputedStyle* style, const SharedSpacing& spacing) {
    Entry& entry = m_entries[Slot(style)];
    entry.style = style;
    entry.spacing.Share(spacing);
  }

 private:
  // Sixty-four: the top six bits of the mixed address.
  static constexpr std::size_t kSlots = 64;
  // Styles come from pools at regular strides: the address is mixed so that
  // neighbours spread over every slot.
  static std::size_t Slot(const ComputedStyle* style) {
    const std::uint64_t mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(style)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(mixed >> 58);
  }

  struct Entry {
    const ComputedStyle* style = nullptr;
    SharedSpacing spacing;
  };
  Entry m_entries[kSlots];
};
