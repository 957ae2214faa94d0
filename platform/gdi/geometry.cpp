#include "platform/gdi/geometry.h"

#include <algorithm>

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT destination, LPCRECT source) {
  if (!destination || !source) return FALSE;
  *destination = *source;
  return TRUE;
}

BOOL IsRectEmpty(LPCRECT rect) {
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(LPCRECT rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
         point.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT destination, LPCRECT a, LPCRECT b) {
  if (!destination || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(destination);
    return FALSE;
  }
  *destination = r;
  return TRUE;
}

BOOL UnionRect(LPRECT destination, LPCRECT a, LPCRECT b) {
  if (!destination || !a || !b) return FALSE;
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    SetRectEmpty(destination);
    return FALSE;
  }
  if (IsRectEmpty(a)) return CopyRect(destination, b);
  if (IsRectEmpty(b)) return CopyRect(destination, a);
  *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                      std::max(a->bottom, b->bottom)};
  return TRUE;
}

BOOL SubtractRect(LPRECT destination, LPCRECT a, LPCRECT b) {
  if (!destination || !a || !b) return FALSE;
  RECT r = *a;
  RECT overlap;
  if (IntersectRect(&overlap, a, b)) {
    // Only a whole band across the full width or height can be taken away.
    if (overlap.left == r.left && overlap.right == r.right) {
      if (overlap.top == r.top) r.top = overlap.bottom;
      else if (overlap.bottom == r.bottom) r.bottom = overlap.top;
    } else if (overlap.top == r.top && overlap.bottom == r.bottom) {
      if (overlap.left == r.left) r.left = overlap.right;
      else if (overlap.right == r.right) r.right = overlap.left;
    }
  }
  if (IsRectEmpty(&r)) {
    SetRectEmpty(destination);
    return FALSE;
  }
  *destination = r;
  return TRUE;
}
