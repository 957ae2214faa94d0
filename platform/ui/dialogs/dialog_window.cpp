// Dialog windows: the "#32770" class procedure with the default dialog
// handling, the per-dialog state, and creation from a parsed template.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialog_state.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/window_manager.h"

namespace platform {
namespace {

// The width of the work area that templates are drawn for.
constexpr int kTemplateWorkWidth = 240;

std::mutex& StatesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::unordered_map<HWND, std::shared_ptr<DialogState>>& States() {
  static auto* states = new std::unordered_map<HWND, std::shared_ptr<DialogState>>;
  return *states;
}

// Reads and writes the DWLP_ slots without touching the thread's last
// error for windows whose class reserves none.
bool HasDialogSlots(HWND window) {
  std::lock_guard guard(WindowLock());
  auto w = FindWindowRecord(window);
  return w && w->extra.size() >= std::size_t(DLGWINDOWEXTRA);
}

LONG_PTR DialogSlot(HWND window, int index) { return HasDialogSlots(window) ? GetWindowLongPtrW(window, index) : 0; }

void SetDialogSlot(HWND window, int index, LONG_PTR value) {
  if (HasDialogSlots(window)) SetWindowLongPtrW(window, index, value);
}


// Gives the focus back to the control that had it, else the first tab
// stop; a dialog without one keeps the focus itself.
void RestoreFocus(HWND dialog, DialogState& state) {
  HWND saved = state.savedFocus;
  if (saved && IsChild(dialog, saved) && IsUsableControl(saved)) {
    SetFocus(saved);  // as the user left it: no new selection
    return;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  SetDialogFocus(dialog, first ? first : dialog);
}

bool IsPushButton(HWND control, LRESULT& code) {
  code = control ? SendMessageW(control, WM_GETDLGCODE, 0, 0) : 0;
  return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

void SetDefaultId(HWND dialog, DialogState& state, int id) {
  LRESULT code = 0;
  HWND old = GetDlgItem(dialog, state.defaultId);
  if (IsPushButton(old, code) && (code & DLGC_DEFPUSHBUTTON)) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  state.defaultId = id;
  HWND now = GetDlgItem(dialog, id);
  if (IsPushButton(now, code) && (code & DLGC_UNDEFPUSHBUTTON)) SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// A pop-up dialog smaller than the work area gets a 1-pixel frame, so that
// it stands apart from the window below it.
bool NeedsFrame(HWND dialog) {
  if (GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) return false;
  RECT work{}, rect{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(dialog, &rect);
  return rect.left > work.left || rect.top > work.top || rect.right < work.right || rect.bottom < work.bottom;
}

// Keeps a top-level dialog inside the work area.
void Reposition(HWND dialog) {
  RECT work{}, rect{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(dialog, &rect)) return;
  const int width = std::min<int>(rect.right - rect.left, work.right - work.left);
  const int height = std::min<int>(rect.bottom - rect.top, work.bottom - work.top);
  const int x = std::clamp<int>(rect.left, work.left, work.right - width);
  const int y = std::clamp<int>(rect.top, work.top, work.bottom - height);
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT DefaultDialogHandling(HWND dialog, DialogState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, LPARAM(dialog)));
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
      if (NeedsFrame(dialog)) FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
      return 0;
    }
    case WM_SETFOCUS:
      RestoreFocus(dialog, state);
      return 0;
    case WM_ACTIVATE: {
      HWND focus = GetFocus();
      const bool inside = focus && IsChild(dialog, focus);
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (inside) state.savedFocus = focus;
      } else if (!inside) {
        RestoreFocus(dialog, state);
      }
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (target && (target == dialog || IsChild(dialog, target))) SetDialogFocus(dialog, target);
      return 0;
    }
    case DM_GETDEFID:
      return state.defaultId ? MAKELRESULT(WORD(state.defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      SetDefaultId(dialog, state, int(wParam));
      return TRUE;
    case DM_REPOSITION:
      if (!(GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD)) Reposition(dialog);
      return 0;
    case WM_SETFONT:
      state.font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state.font);
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

RECT PlaceItem(const DialogItemTemplate& item, const DialogState& state, bool landscape) {
  if (landscape && item.landscape) {
    const TemplateBox& b = *item.landscape;
    return RECT{b.x, b.y, b.x + b.width, b.y + b.height};
  }
  const TemplateBox& b = item.box;
  const int left = state.ScaleX(b.x);
  return RECT{left, b.y, left + state.ScaleX(b.width), b.y + b.height};
}

bool IsDefaultPushButton(const DialogItemTemplate& item) {
  return EqualsNoCase16(WideStringView(item.className.data(), item.className.size()), u"BUTTON") &&
         (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

}  // namespace

bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<DialogState> FindDialogState(HWND window) {
  std::lock_guard guard(StatesLock());
  auto found = States().find(window);
  return found == States().end() ? nullptr : found->second;
}

std::shared_ptr<DialogState> AddDialogState(HWND window) {
  std::lock_guard guard(StatesLock());
  auto& slot = States()[window];
  if (!slot) slot = std::make_shared<DialogState>();
  return slot;
}

void RemoveDialogState(HWND window) {
  std::shared_ptr<DialogState> state;
  {
    std::lock_guard guard(StatesLock());
    auto found = States().find(window);
    if (found == States().end()) return;
    state = std::move(found->second);
    States().erase(found);
  }
  if (state->ownsFont) DeleteObject(state->font);
}

HWND TopLevelWindowOf(HWND window) {
  while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

void SetDialogFocus(HWND dialog, HWND control) {
  if (!control) return;
  if (control != dialog && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
    SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(window, message, wParam, lParam);
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent,
                              DLGPROC procedure, LPARAM param, bool modal, std::string& error) {
  // Taken before the dialog's initialisation moves the focus into it.
  const HWND activeBefore = GetActiveWindow();
  const HWND focusBefore = GetFocus();
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  const bool landscape = GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN);
  DialogState layout;
  layout.scaleNumerator = std::max(workWidth, 1);
  layout.scaleDenominator = kTemplateWorkWidth;

  SIZE size = landscape && dialogTemplate.landscape
                  ? *dialogTemplate.landscape
                  : SIZE{layout.ScaleX(dialogTemplate.size.cx), dialogTemplate.size.cy};
  const bool child = dialogTemplate.style & WS_CHILD;
  int x = 0, y = 0;
  if (!child) {
    size.cx = std::min<LONG>(size.cx, workWidth);
    size.cy = std::min<LONG>(size.cy, workHeight);
    x = work.left + (workWidth - size.cx) / 2;
    y = work.top + (workHeight - size.cy) / 2;
  }
  // A pop-up dialog is owned by the top-level window of the window given. A
  // modal one given none belongs to the window it opens over, as it does for
  // the person using the handset: that window is disabled while it runs, and
  // brought forward, it brings the dialog with it.
  HWND owner = child ? parent : TopLevelWindowOf(parent != nullptr || !modal ? parent : activeBefore);
  HWND dialog = CreateWindowExW(dialogTemplate.exStyle, WC_DIALOG, dialogTemplate.caption.c_str(),
                                dialogTemplate.style & ~WS_VISIBLE, x, y, size.cx, size.cy, owner, nullptr, instance,
                                nullptr);
  if (!dialog) {
    error = "the dialog window could not be created";
    return nullptr;
  }
  const std::shared_ptr<DialogState> kept = AddDialogState(dialog);
  DialogState& state = *kept;
  state.modal = modal;
  state.activeBefore = activeBefore;
  state.focusBefore = focusBefore;
  state.scaleNumerator = layout.scaleNumerator;
  state.scaleDenominator = layout.scaleDenominator;
  SetDialogSlot(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));

  HFONT font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (dialogTemplate.fontHeight > 0) {
    LOGFONTW description{};
    description.lfHeight = -dialogTemplate.fontHeight;
    description.lfWeight = 400;
    if (HFONT own = CreateFontIndirectW(&description)) {
      font = own;
      state.ownsFont = true;
    }
  }
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  state.font = font;

  int number = 0;
  for (const DialogItemTemplate& item : dialogTemplate.items) {
    ++number;
    const RECT box = PlaceItem(item, state, landscape);
    HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style, box.left,
                                   box.top, box.right - box.left, box.bottom - box.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
    if (!control) {
      if (dialogTemplate.style & DS_NOFAILCREATE) continue;
      error = "control " + std::to_string(number) + " (class " + ToUtf8(item.className) + ", id " +
              std::to_string(item.id) + ") could not be created";
      DestroyWindow(dialog);
      return nullptr;
    }
    // Tab order is template order: each control goes below the ones before it.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (state.defaultId == IDOK && IsDefaultPushButton(item) && item.id > 0) state.defaultId = item.id;
  }

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT focusFirst = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) {
    error = "the dialog was destroyed while it was initialised";
    return nullptr;
  }
  // TRUE leaves the focus to the activation, which takes the first tab
  // stop; otherwise the procedure's own choice is kept.
  HWND focus = GetFocus();
  if (!focusFirst && focus && IsChild(dialog, focus)) state.savedFocus = focus;

  if (!modal && (dialogTemplate.style & WS_VISIBLE) && !state.ended) {
    ShowWindow(dialog, SW_SHOW);
    if (child && focusFirst && first) SetDialogFocus(dialog, first);
  }
  return dialog;
}

}  // namespace platform

using namespace platform;

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(dialog)) return 0;
  if (message == WM_NCDESTROY) {
    if (auto procedure = reinterpret_cast<DLGPROC>(DialogSlot(dialog, DWLP_DLGPROC)))
      procedure(dialog, message, wParam, lParam);
    RemoveDialogState(dialog);
    return DefWindowProcW(dialog, message, wParam, lParam);
  }
  // A new window starts with a new state, whatever an earlier window left.
  if (message == WM_NCCREATE) RemoveDialogState(dialog);
  const std::shared_ptr<DialogState> kept = AddDialogState(dialog);
  DialogState& state = *kept;
  if (auto procedure = reinterpret_cast<DLGPROC>(DialogSlot(dialog, DWLP_DLGPROC))) {
    const INT_PTR handled = procedure(dialog, message, wParam, lParam);
    if (!IsWindow(dialog)) return AnswersDirectly(message) ? handled : 0;
    if (handled) return AnswersDirectly(message) ? handled : DialogSlot(dialog, DWLP_MSGRESULT);
    if (message == WM_INITDIALOG) return 0;
  } else if (message == WM_INITDIALOG) {
    return TRUE;
  }
  return DefaultDialogHandling(dialog, state, message, wParam, lParam);
}
