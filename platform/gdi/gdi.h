// Graphics device interface: device contexts, drawing objects, drawing,
// bit-block transfers and text, with Win32 names and semantics. Drawing goes
// into 32-bit surfaces (windows and compatible bitmaps) or into DIB sections
// of 1, 4, 8, 24 or 32 bits.
#pragma once

#include "platform/gdi/gdi_types.h"

// Device contexts. A memory DC starts with a 1x1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC dc);  // dc may be null (the screen)
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);             // answers the saved level
BOOL RestoreDC(HDC dc, int level);  // level < 0: relative to the current one
int GetDeviceCaps(HDC dc, int index);
DWORD GetObjectType(HGDIOBJ object);  // also answers OBJ_DC / OBJ_MEMDC for a DC handle cast

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // answers the previous one
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);

// Clipping, in logical coordinates at the time of the call.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT rect);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Objects.
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);  // the bitmap is copied
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HGDIOBJ GetStockObject(int index);
// Fails for a bitmap still selected into a DC; stock objects and shared
// bitmaps (LR_SHARED) are kept and answer TRUE.
BOOL DeleteObject(HGDIOBJ object);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// *bits points at the section's own pixels; the caller may write them.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Drawing. FillRect's brush may also be (HBRUSH)(COLOR_x + 1).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state);
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// Icons: a colour bitmap and a mask (1 = keep the destination).
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
HICON CreateIconIndirect(ICONINFO* info);  // the bitmaps are copied
BOOL DestroyIcon(HICON icon);  // TRUE and nothing done for a shared icon (LR_SHARED)
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerFree, UINT flags);

// Text.
HFONT CreateFontIndirectW(const LOGFONTW* font);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
int GetTextFaceW(HDC dc, int count, LPWSTR face);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);
// Fits as many characters as possible into maxExtent (when fit is given) and
// stores in dx the width from the start to the end of each character.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int length, int maxExtent, int* fit, int* dx,
                           LPSIZE size);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const int* dx);
// length -1: the text is NUL-terminated. Answers the height of the text.
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);
// Calls proc once per family that matches the face (all families for an
// empty face); answers the last value proc returned.
int EnumFontFamiliesExW(HDC dc, LPLOGFONTW font, FONTENUMPROCW proc, LPARAM lParam, DWORD flags);
