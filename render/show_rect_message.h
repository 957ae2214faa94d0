// The private message with which focus items (links, image-map areas,
// native controls) ask the host view window to bring a page rectangle into
// view. Pages are taller than 65,535 pixels, so each 64-bit parameter
// carries two 32-bit halves: wParam the width (high) and left (low), lParam
// the height (high) and top (low). Every sender and the receiver use these.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/ui/windows.h"

constexpr UINT kMessageShowRect = 0x8068;
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8, "the halves need 64-bit parameters");

struct ShowRectParams {
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

inline ShowRectParams PackShowRect(const RECT& rect) {
  auto pack = [](std::int64_t size, std::int32_t start) {
    const auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(size)));
    return (high << 32) | static_cast<std::uint32_t>(start);
  };
  const std::int64_t width = std::int64_t(rect.right) - rect.left;
  const std::int64_t height = std::int64_t(rect.bottom) - rect.top;
  return ShowRectParams{static_cast<WPARAM>(pack(width, rect.left)), static_cast<LPARAM>(pack(height, rect.top))};
}

inline RECT UnpackShowRect(WPARAM wParam, LPARAM lParam) {
  auto low = [](std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  auto high = [](std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32)); };
  const auto w = static_cast<std::uint64_t>(wParam);
  const auto l = static_cast<std::uint64_t>(lParam);
  const std::int64_t left = low(w);
  const std::int64_t top = low(l);
  auto edge = [](std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return RECT{low(w), low(l), edge(left + high(w)), edge(top + high(l))};
}

// The offset along one axis at which a window of `extent` pixels, now at
// `offset`, shows the span from `start` of `size` pixels: a span beyond the
// end comes to the end (to the start when it is no smaller than the
// window), a span before the start to the start; one in view stays.
inline std::int32_t OffsetToShow(std::int64_t start, std::int64_t size, std::int32_t offset, std::int32_t extent) {
  std::int64_t to = offset;
  if (start > offset) {
    if (start + size >= std::int64_t(offset) + extent) to = extent - size >= 1 ? start - (extent - size) : start;
  } else {
    to = start;
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(to, INT32_MIN, INT32_MAX));
}

// Posts the request for `pageRect` to the host window.
inline BOOL PostShowRect(HWND host, const RECT& pageRect) {
  const ShowRectParams params = PackShowRect(pageRect);
  return PostMessageW(host, kMessageShowRect, params.wParam, params.lParam);
}
