// Inside the platform layer: window records, classes and the lock that
// guards the window tree. Window procedures are never called while the
// lock is held.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/sys/kernel_object.h"
#include "platform/ui/windows.h"
#include "platform/ui/z_order.h"

namespace platform {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  WNDCLASSW info{};
  std::vector<BYTE> extra;  // class extra bytes
};

class Window final : public KernelObject {
 public:
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // windows inside another one's client area: children and re-parented pop-ups
  HWND owner = nullptr;   // top-level pop-up and overlapped windows
  ZOrder children;
  std::int64_t zKey = 0;  // its place among its siblings (ZOrder)
  // The children that can show: visible and over this window's rectangle.
  // Painting and clipping look at these only, however many lie off it.
  std::set<HWND> shown;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  RECT rect{0, 0, 0, 0};  // in the parent's client area (the screen for top-level windows)
  std::u16string text;
  DWORD threadId = 0;
  std::vector<BYTE> extra;  // window extra bytes
  RECT update{0, 0, 0, 0};  // the part to repaint (client coordinates)
  bool erase = false;
  bool internalPaint = false;
  bool destroying = false;
  std::shared_ptr<Bitmap> surface;  // top-level windows own the pixels their children share

  // The window's scroll bars (SB_HORZ, SB_VERT); a bar is shown while the
  // window has its style bit.
  struct ScrollBar {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
  } bars[2];

  // In another window's client area: a WS_CHILD window, or a pop-up moved
  // there by SetParent. Its style says how it looks, this where it lives.
  bool IsChild() const { return parent != nullptr; }
  int Width() const { return rect.right - rect.left; }
  int Height() const { return rect.bottom - rect.top; }
  // The width of the frame around the client area (WindowFrameWidth).
  int Border() const;
  // The client area, in client coordinates: the window less its frame
  // and its scroll bars (right and bottom).
  RECT Client() const;
};

// The frame a window of this style has around its client area: one pixel
// for a window that is not a child with WS_BORDER but not WS_DLGFRAME
// (a caption shows in the handset's title bar, not around the window);
// none for every other window. Controls draw their own WS_BORDER.
constexpr int WindowFrameWidth(DWORD style) {
  return !(style & WS_CHILD) && (style & WS_CAPTION) == WS_BORDER ? 1 : 0;
}

std::recursive_mutex& WindowLock();
std::shared_ptr<Window> FindWindowRecord(HWND window);
// The live top-level windows, topmost first.
ZOrder& TopLevelWindows();
// The level of the tree the window lies in: its parent's children or the
// top-level windows.
ZOrder& SiblingsOf(const Window& window);
// Puts a child window in its parent's shown children or takes it out, as
// its visibility and place say; after a window's size or frame changed,
// ShowChildrenLocked does it for all its children.
void UpdateShownLocked(const Window& child);
void ShowChildrenLocked(const Window& window);
// The shown children, topmost first.
std::vector<std::shared_ptr<Window>> ShownChildren(const Window& window);
// Whether `window` is owned by `owner`, directly or through other windows.
bool IsOwnedBy(HWND window, HWND owner);
// Puts a top-level window in front of the others, with the windows it owns
// (directly or through others) in front of it in their present order, as
// the handset keeps an owned pop-up above its owner. Call with WindowLock held.
void BringToFrontLocked(HWND window);
// Windows of a thread (for clean-up when it ends).
std::vector<HWND> WindowsOfThread(DWORD threadId);
// The top-level window a window belongs to, and the window's client origin
// in that window's surface (the window itself starts its frame width
// before it). Call with WindowLock held.
std::shared_ptr<Window> TopLevelOf(const std::shared_ptr<Window>& window, POINT* origin);
// The window's area that can be seen inside its top-level surface
// (surface coordinates); empty when it or an ancestor is hidden.
RECT VisibleSurfaceRect(const std::shared_ptr<Window>& window);
// The same in the window's client coordinates.
RECT VisibleClientRect(const std::shared_ptr<Window>& window);
bool IsVisibleLocked(const Window& window);

// Something on screen changed: the desktop composes a new frame when idle.
void MarkFrameDirty();

// Draws the window's frame and scroll bars into its surface.
void DrawNonClient(HWND window);
// For a point in window coordinates on a scroll bar: the bar (SB_VERT or
// SB_HORZ) and the request a tap there makes; false elsewhere.
bool ScrollBarHit(HWND window, POINT point, int& bar, WORD& request);

// FindWindowW within this process only.
HWND FindLocalWindow(LPCWSTR className, LPCWSTR windowName);

// Whether a live window uses the class.
bool ClassInUse(const WindowClass& cls);

// Gives up a window without messages (its thread has ended).
void AbandonWindow(HWND window);

// The paint cycle forgets a window that is gone. Call with WindowLock held.
void ForgetPaintLocked(HWND window);

}  // namespace platform
