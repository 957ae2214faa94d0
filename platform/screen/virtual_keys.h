// Virtual-key codes of the handset keys, with Win32 names and values.
#pragma once

#include "platform/sys/win_types.h"

// Defines key codes as compile-time constants in two layers: general keys with numeric values,
// then handset names set from them. A handset name equals its general key, so a comparison cannot
// tell them apart and one switch cannot have a case for both.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
// The handset's names for its keys.
constexpr UINT VK_TSOFT1 = VK_F1;
constexpr UINT VK_TSOFT2 = VK_F2;
// Equals VK_ESCAPE (0x1B), not VK_BACK (0x08), despite the similar name.
constexpr UINT VK_TBACK = VK_ESCAPE;
constexpr UINT VK_TACTION = VK_RETURN;
constexpr UINT VK_TSTAR = VK_F8;
constexpr UINT VK_TPOUND = VK_F9;
constexpr UINT VK_TUP = VK_UP;
constexpr UINT VK_TDOWN = VK_DOWN;
constexpr UINT VK_TLEFT = VK_LEFT;
constexpr UINT VK_TRIGHT = VK_RIGHT;
