// Points, sizes and rectangles, and the rectangle helpers, with Win32 names.
// A rectangle holds its left and top edges and excludes its right and bottom.
#pragma once

#include "platform/sys/win_types.h"

struct POINT {
  LONG x;
  LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
  LONG cx;
  LONG cy;
};
using LPSIZE = SIZE*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT destination, LPCRECT source);
BOOL IsRectEmpty(LPCRECT rect);
BOOL EqualRect(LPCRECT a, LPCRECT b);
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// Both answer FALSE and an empty destination when the result is empty.
BOOL IntersectRect(LPRECT destination, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT destination, LPCRECT a, LPCRECT b);
BOOL SubtractRect(LPRECT destination, LPCRECT a, LPCRECT b);
