#include "forms/controls/control_windows.h"

#include "forms/controls/native_control_base.h"
#include "forms/nodes/choice_group.h"
#include "forms/nodes/input_node.h"
#include "platform/gdi/geometry.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/control_support.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/shellbar/menu_bar.h"

namespace {

constexpr UINT kKeyEnter = 0x0D;
constexpr UINT kKeySpace = 0x20;
constexpr UINT kKeyLeft = 0x25;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyRight = 0x27;
constexpr UINT kKeyDown = 0x28;
constexpr UINT kKeyDelete = 0x2E;
// The Back key reaches the bar's owner as WM_HOTKEY and nowhere else.
constexpr WORD kTakeOver = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;

}  // namespace

EditWindow::~EditWindow() { RestoreBackKey(); }

void EditWindow::OverrideBackKey() {
  if (m_backKeyBar != nullptr) return;
  HWND host = GetParent(Handle());
  HWND bar = host != nullptr ? SHFindMenuBar(GetParent(host)) : nullptr;
  if (bar == nullptr) return;
  m_backKeyState = static_cast<WORD>(SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(kTakeOver, kTakeOver)));
  m_backKeyBar = bar;
}

void EditWindow::RestoreBackKey() {
  if (m_backKeyBar == nullptr) return;
  if (IsWindow(m_backKeyBar)) {
    SendMessageW(m_backKeyBar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(kTakeOver, m_backKeyState));
  }
  m_backKeyBar = nullptr;
}

LRESULT EditWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      OverrideBackKey();
      m_control.TakeFocus();
      return Default(message, wParam, lParam);
    case WM_KILLFOCUS:
      RestoreBackKey();
      return Default(message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      OnKeyDown(wParam);
      const LRESULT result = Default(message, wParam, lParam);
      if (wParam == kKeyDelete) SynchroniseText();
      return result;
    }
    case WM_CHAR:
    case WM_IME_ENDCOMPOSITION:
    case WM_PASTE:
    case WM_CUT:
    case WM_UNDO:
    case EM_UNDO: {
      const LRESULT result = Default(message, wParam, lParam);
      SynchroniseText();
      return result;
    }
    case OCM_CTLCOLOREDIT:
    case OCM_CTLCOLORSTATIC: return AnswerColour(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
  }
}

void EditWindow::OnKeyDown(WPARAM key) {
  DWORD start = 0, end = 0;
  switch (key) {
    case kKeyLeft:
      SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (start == 0 && end == 0) PostToHost(WM_KEYDOWN, key, 0);
      break;
    case kKeyRight: {
      // Only a caret at the end of its line leaves: with text selected,
      // Right first takes the selection away.
      SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (start != end) break;
      const LRESULT lineStart = SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(-1), 0);
      const LRESULT lineLength = SendMessageW(Handle(), EM_LINELENGTH, static_cast<WPARAM>(lineStart), 0);
      if (static_cast<LRESULT>(start) == lineStart + lineLength) PostToHost(WM_KEYDOWN, key, 0);
      break;
    }
    case kKeyUp:
    case kKeyDown: PostToHost(WM_KEYDOWN, key, 0); break;
    default: break;
  }
}

void EditWindow::SynchroniseText() {
  HWND window = Handle();
  if (!IsWindow(window)) return;
  DWORD start = 0, end = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  WideString text = ReadWindowText(window);
  std::size_t first = start, last = end;
  m_node.OnEditChange(text, first, last);
  // The edit keeps its text, its undo and its selection when given the
  // text it shows, which it finds without a copy of it.
  SetWindowTextW(window, text.c_str());
  SendMessageW(window, EM_SETSEL, first, static_cast<LPARAM>(last));
  SendMessageW(window, EM_SCROLLCARET, 0, 0);
}

LRESULT PushButtonWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      m_control.TakeFocus();
      return Default(message, wParam, lParam);
    case WM_KEYDOWN: {
      const LRESULT result = Default(message, wParam, lParam);
      if (wParam == kKeySpace || wParam == kKeyEnter) {
        m_onPush();
      } else {
        PostToHost(WM_KEYDOWN, wParam, lParam);
      }
      return result;
    }
    case WM_LBUTTONUP: {
      // The button took the press itself, so a tap that ends on it pushes it.
      RECT client{};
      GetClientRect(Handle(), &client);
      const bool pushed = (SendMessageW(Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
      const bool inside = PtInRect(&client, platform::controls::PointOf(lParam));
      const LRESULT result = Default(message, wParam, lParam);
      if (pushed && inside) m_onPush();
      return result;
    }
    case OCM_CTLCOLORBTN: return AnswerColour(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
  }
}

LRESULT CheckWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      m_control.TakeFocus();
      return Default(message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (wParam == kKeyEnter) {
        const LRESULT checked = SendMessageW(Handle(), BM_GETCHECK, 0, 0);
        SendMessageW(Handle(), BM_SETCHECK, checked == static_cast<LRESULT>(BST_CHECKED) ? BST_UNCHECKED : BST_CHECKED, 0);
        SendMessageW(Handle(), BM_CLICK, 0, 0);
        return 0;
      }
      if (wParam == kKeyUp || wParam == kKeyDown) PostToHost(WM_KEYDOWN, wParam, lParam);
      return Default(message, wParam, lParam);
    case OCM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (ChoiceGroup* group = m_item.GetGroup()) group->OnItemClicked(&m_item);
      }
      return 0;
    case OCM_DRAWITEM: Paint(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case OCM_CTLCOLORBTN: return AnswerColour(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
  }
}

void CheckWindow::Paint(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  SetTextColor(dc, GetTextColour());
  RECT box{0, 0, 16, 16};
  if (HBRUSH brush = GetColours(dc)) {
    FillRect(dc, &box, brush);
  } else {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  }
  UINT state = m_radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (m_item.IsSelected()) state |= DFCS_CHECKED;
  if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  RECT frame{2, 2, 14, 14};
  DrawFrameControl(dc, &frame, DFC_BUTTON, state);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &box);
}
