// Windows: creation, destruction, the window tree, window longs and text.
#include <algorithm>
#include <cstring>
#include <set>
#include <typeinfo>

#include "platform/services/window_handover.h"
#include "platform/sys/threads.h"
#include "platform/ui/focus.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window_class.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

std::set<HWND>& AllWindows() {
  static auto* all = new std::set<HWND>;
  return *all;
}

void Unlink(Window& w) {
  SiblingsOf(w).Remove(w);
  if (w.IsChild()) FindWindowRecord(w.parent)->shown.erase(w.handle);
}

void CollectTree(HWND window, std::vector<HWND>& out) {
  auto w = FindWindowRecord(window);
  if (!w) return;
  out.push_back(window);
  for (HWND child : w->children) CollectTree(child, out);
}

void SendDestroy(HWND window) {
  std::vector<HWND> children;
  {
    std::lock_guard guard(WindowLock());
    if (auto w = FindWindowRecord(window)) children = w->children.Windows();
  }
  SendMessageW(window, WM_DESTROY, 0, 0);
  for (HWND child : children) {
    if (IsWindow(child)) SendDestroy(child);
  }
}

void SendNcDestroy(HWND window) {
  std::vector<HWND> children;
  {
    std::lock_guard guard(WindowLock());
    if (auto w = FindWindowRecord(window)) children = w->children.Windows();
  }
  for (HWND child : children) {
    if (IsWindow(child)) SendNcDestroy(child);
  }
  SendMessageW(window, WM_NCDESTROY, 0, 0);
}

// Forgets the window and its descendants: handles, timers, links.
void Forget(HWND window) {
  std::vector<HWND> tree;
  std::vector<std::pair<HWND, DWORD>> dropped;
  {
    std::lock_guard guard(WindowLock());
    CollectTree(window, tree);
    for (HWND h : tree) {
      auto w = FindWindowRecord(h);
      if (!w) continue;
      if (h == window) Unlink(*w);
      dropped.emplace_back(h, w->threadId);
      AllWindows().erase(h);
      ForgetPaintLocked(h);
    }
  }
  for (auto [h, thread] : dropped) {
    KillWindowTimers(thread, h);
    ReleaseHandle(reinterpret_cast<HANDLE>(h));
  }
  MarkFrameDirty();
}

}  // namespace

std::recursive_mutex& WindowLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

std::shared_ptr<Window> FindWindowRecord(HWND window) {
  // Nearly every call of the window interface looks its window up: the
  // type check of a final class costs less than a dynamic cast.
  auto object = LookupHandle(reinterpret_cast<HANDLE>(window));
  if (!object) return nullptr;
  const auto& record = *object;
  if (typeid(record) != typeid(Window)) return nullptr;
  return std::static_pointer_cast<Window>(std::move(object));
}

ZOrder& TopLevelWindows() {
  static auto* windows = new ZOrder;
  return *windows;
}

ZOrder& SiblingsOf(const Window& window) {
  return window.IsChild() ? FindWindowRecord(window.parent)->children : TopLevelWindows();
}

namespace {
// Whether the child is visible and over its parent's rectangle (the
// parent's client coordinates start inside its frame).
bool CanShow(const Window& child, const Window& parent) {
  if (!(child.style & WS_VISIBLE)) return false;
  RECT area{0, 0, parent.Width(), parent.Height()};
  OffsetRect(&area, -parent.Border(), -parent.Border());
  RECT over;
  return IntersectRect(&over, &child.rect, &area);
}
}  // namespace

void UpdateShownLocked(const Window& child) {
  if (!child.IsChild()) return;
  auto parent = FindWindowRecord(child.parent);
  if (!parent) return;
  if (CanShow(child, *parent)) parent->shown.insert(child.handle);
  else parent->shown.erase(child.handle);
}

void ShowChildrenLocked(const Window& window) {
  for (HWND h : window.children)
    if (auto child = FindWindowRecord(h)) UpdateShownLocked(*child);
}

std::vector<std::shared_ptr<Window>> ShownChildren(const Window& window) {
  std::vector<std::shared_ptr<Window>> shown;
  shown.reserve(window.shown.size());
  for (HWND h : window.shown)
    if (auto child = FindWindowRecord(h)) shown.push_back(std::move(child));
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a->zKey < b->zKey; });
  return shown;
}

std::vector<HWND> WindowsOfThread(DWORD threadId) {
  std::lock_guard guard(WindowLock());
  std::vector<HWND> out;
  for (HWND h : AllWindows())
    if (auto w = FindWindowRecord(h); w && w->threadId == threadId) out.push_back(h);
  return out;
}

bool ClassInUse(const WindowClass& cls) {
  std::lock_guard guard(WindowLock());
  for (HWND h : AllWindows())
    if (auto w = FindWindowRecord(h); w && w->windowClass.get() == &cls) return true;
  return false;
}

std::shared_ptr<Window> TopLevelOf(const std::shared_ptr<Window>& window, POINT* origin) {
  POINT at{window->Border(), window->Border()};
  std::shared_ptr<Window> w = window;
  while (w && w->IsChild()) {
    at.x += w->rect.left;
    at.y += w->rect.top;
    w = FindWindowRecord(w->parent);
    if (w) {
      at.x += w->Border();
      at.y += w->Border();
    }
  }
  if (origin) *origin = at;
  return w;
}

bool IsVisibleLocked(const Window& window) {
  const Window* w = &window;
  std::shared_ptr<Window> hold;
  while (true) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (!w->IsChild()) return true;
    hold = FindWindowRecord(w->parent);
    if (!hold) return false;
    w = hold.get();
  }
}

RECT VisibleSurfaceRect(const std::shared_ptr<Window>& window) {
  RECT visible = window->Client();
  std::shared_ptr<Window> w = window;
  if (!(w->style & WS_VISIBLE)) return RECT{0, 0, 0, 0};
  // Walk up, moving the rectangle into each parent's client area and
  // cutting it there; the top-level window's frame comes before its client area.
  while (w->IsChild()) {
    OffsetRect(&visible, w->rect.left + w->Border(), w->rect.top + w->Border());
    w = FindWindowRecord(w->parent);
    if (!w || !(w->style & WS_VISIBLE)) return RECT{0, 0, 0, 0};
    RECT client = w->Client();
    if (!IntersectRect(&visible, &visible, &client)) return RECT{0, 0, 0, 0};
  }
  OffsetRect(&visible, w->Border(), w->Border());
  return visible;
}

RECT VisibleClientRect(const std::shared_ptr<Window>& window) {
  POINT origin;
  TopLevelOf(window, &origin);
  RECT visible = VisibleSurfaceRect(window);
  OffsetRect(&visible, -origin.x, -origin.y);
  return visible;
}

void AbandonWindow(HWND window) { Forget(window); }

}  // namespace platform

using namespace platform;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  auto cls = FindWindowClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool child = style & WS_CHILD;
  if (child && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  CurrentQueue();  // a thread that makes windows gets a queue
  auto w = std::make_shared<Window>();
  w->windowClass = cls;
  w->procedure = cls->info.lpfnWndProc;
  w->instance = instance;
  w->style = style & ~WS_VISIBLE;  // shown after WM_CREATE
  w->exStyle = exStyle;
  w->threadId = GetCurrentThreadId();
  w->extra.assign(std::size_t(cls->info.cbWndExtra), 0);
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menuOrId);
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  } else {
    if (parent) {  // the owner of a top-level window is itself top-level
      std::lock_guard guard(WindowLock());
      if (auto owner = FindWindowRecord(parent)) w->owner = TopLevelOf(owner, nullptr)->handle;
    }
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (x == CW_USEDEFAULT) {
      x = work.left;
      y = work.top;
    }
    if (width == CW_USEDEFAULT) {
      width = work.right - work.left;
      height = work.bottom - work.top;
    }
  }
  width = std::clamp(width, 0, kMaxBitmapSide);
  height = std::clamp(height, 0, kMaxBitmapSide);
  w->rect = RECT{x, y, x + width, y + height};
  if (!child) {
    w->surface = Bitmap::Create(width, height, 32, true);
    if (!w->surface) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  HWND hwnd = reinterpret_cast<HWND>(RegisterHandle(w));
  if (!hwnd) return nullptr;
  w->handle = hwnd;
  {
    std::lock_guard guard(WindowLock());
    SiblingsOf(*w).PushTop(*w);
    AllWindows().insert(hwnd);
  }
  CREATESTRUCTW create{param, instance, child ? nullptr : menuOrId, parent, height, width, y, x, LONG(style),
                       windowName, className, exStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  RECT client;
  GetClientRect(hwnd, &client);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(x), WORD(y)));
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  if (!child) PublishTopLevelWindows();
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND window) {
  auto w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  {
    std::lock_guard guard(WindowLock());
    if (w->destroying) return TRUE;
    w->destroying = true;
  }
  if (w->style & WS_VISIBLE)
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Owned pop-ups go first.
  std::vector<HWND> owned;
  {
    std::lock_guard guard(WindowLock());
    for (HWND top : TopLevelWindows())
      if (auto t = FindWindowRecord(top); t && t->owner == window) owned.push_back(top);
  }
  for (HWND h : owned) DestroyWindow(h);
  // Focus, capture and activation leave the dying tree.
  HWND focus = GetFocus();
  if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
  if (GetCapture() == window || IsChild(window, GetCapture())) ReleaseCapture();
  if (GetActiveWindow() == window) SetActiveWindow(nullptr);
  SendDestroy(window);
  if (IsWindow(window)) SendNcDestroy(window);
  Forget(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

HWND GetParent(HWND window) {
  auto w = FindWindowRecord(window);
  if (!w) return nullptr;
  return w->IsChild() ? w->parent : w->owner;
}

HWND SetParent(HWND window, HWND parent) {
  HWND previous = nullptr;
  bool visible = false, activateParent = false;
  {
    std::lock_guard guard(WindowLock());
    auto w = FindWindowRecord(window);
    auto p = parent ? FindWindowRecord(parent) : nullptr;
    if (!w || (parent && !p)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    for (auto up = p; up; up = up->IsChild() ? FindWindowRecord(up->parent) : nullptr) {
      if (up == w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    }
    previous = w->parent;
    if (previous == parent && (parent || !w->IsChild())) {
      SetLastError(ERROR_SUCCESS);
      return previous;
    }
    // A top-level window owns the surface it and its children draw into.
    std::shared_ptr<Bitmap> surface;
    if (!parent) {
      surface = Bitmap::Create(w->Width(), w->Height(), 32, true);
      if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
    }
    visible = IsVisibleLocked(*w);
    if (visible && w->IsChild()) {
      // The parent it leaves draws the place again.
      if (auto old = FindWindowRecord(w->parent)) {
        RECT area = w->rect;
        RECT client = old->Client();
        if (IntersectRect(&area, &area, &client)) RedrawWindow(old->handle, &area, nullptr, RDW_INVALIDATE | RDW_ERASE);
      }
    }
    Unlink(*w);
    w->parent = parent;
    w->surface = surface;
    SiblingsOf(*w).PushTop(*w);
    UpdateShownLocked(*w);
    if (parent) {
      w->owner = nullptr;
      activateParent = ActiveWindow() == window;
    }
    visible = IsVisibleLocked(*w);
  }
  if (activateParent) {
    std::shared_ptr<Window> top;
    {
      std::lock_guard guard(WindowLock());
      if (auto w = FindWindowRecord(window)) top = TopLevelOf(w, nullptr);
    }
    if (top) SetActiveWindow(top->handle);
  }
  if (visible) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  MarkFrameDirty();
  SetLastError(ERROR_SUCCESS);
  return previous;
}

HWND GetWindow(HWND window, UINT relation) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.Top();
  if (relation == GW_OWNER) return w->IsChild() ? nullptr : w->owner;
  const ZOrder& siblings = SiblingsOf(*w);
  switch (relation) {
    case GW_HWNDFIRST:
      return siblings.Top();
    case GW_HWNDLAST:
      return siblings.Bottom();
    case GW_HWNDNEXT:
      return siblings.Below(*w);
    case GW_HWNDPREV:
      return siblings.Above(*w);
    default:
      return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND window) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  while (w && w->IsChild()) {
    if (w->parent == parent) return TRUE;
    w = FindWindowRecord(w->parent);
  }
  return FALSE;
}

HWND GetDlgItem(HWND parent, int id) {
  std::lock_guard guard(WindowLock());
  auto p = FindWindowRecord(parent);
  if (!p) return nullptr;
  for (HWND child : p->children)
    if (auto c = FindWindowRecord(child); c && c->id == id) return child;
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  auto w = FindWindowRecord(window);
  return w && w->IsChild() ? int(w->id) : 0;
}

HWND platform::FindLocalWindow(LPCWSTR className, LPCWSTR windowName) {
  std::shared_ptr<WindowClass> cls;
  if (className) {
    cls = FindWindowClass(className);
    if (!cls) return nullptr;
  }
  std::lock_guard guard(WindowLock());
  for (HWND top : TopLevelWindows()) {
    auto w = FindWindowRecord(top);
    if (!w || (cls && w->windowClass != cls)) continue;
    if (windowName && w->text != std::u16string(windowName)) continue;
    return top;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  HWND local = FindLocalWindow(className, windowName);
  return local ? local : FindWindowInOtherProcess(className, windowName);
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  auto w = FindWindowRecord(window);
  if (processId) *processId = w ? 1 : 0;
  return w ? w->threadId : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWL_STYLE:
      return LONG_PTR(w->style);
    case GWL_EXSTYLE:
      return LONG_PTR(w->exStyle);
    case GWLP_USERDATA:
      return w->userData;
    default:
      break;
  }
  if (index < 0 || std::size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value;
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_WNDPROC:
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      previous = reinterpret_cast<LONG_PTR>(w->procedure);
      w->procedure = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_HINSTANCE:
      previous = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    case GWLP_HWNDPARENT:
      if (w->IsChild()) return 0;
      previous = reinterpret_cast<LONG_PTR>(w->owner);
      w->owner = reinterpret_cast<HWND>(value);
      return previous;
    case GWLP_ID:
      previous = w->id;
      w->id = value;
      return previous;
    case GWL_STYLE: {
      previous = LONG_PTR(w->style);
      const int border = w->Border();
      // A window cannot become a child or stop being one by a style change.
      w->style = (DWORD(value) & ~WS_CHILD) | (w->style & WS_CHILD);
      UpdateShownLocked(*w);
      if (w->Border() != border) ShowChildrenLocked(*w);
      return previous;
    }
    case GWL_EXSTYLE:
      previous = LONG_PTR(w->exStyle);
      w->exStyle = DWORD(value);
      return previous;
    case GWLP_USERDATA:
      previous = w->userData;
      w->userData = value;
      return previous;
    default:
      break;
  }
  if (index < 0 || std::size_t(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(&previous, w->extra.data() + index, sizeof previous);
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return previous;
}

LONG GetWindowLongW(HWND window, int index) { return LONG(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) { return LONG(SetWindowLongPtrW(window, index, value)); }

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return BOOL(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND window, LPWSTR text, int count) {
  if (!text || count <= 0 || !IsWindow(window)) return 0;
  text[0] = 0;
  return int(SendMessageW(window, WM_GETTEXT, WPARAM(count), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND window) {
  if (!IsWindow(window)) return 0;
  return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}
