#include "forms/controls/select_list_windows.h"

#include <vector>

#include "forms/controls/native_control_base.h"
#include "forms/nodes/select_node.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/listbox.h"

namespace {

constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyDown = 0x28;

}  // namespace

SelectListWindow::~SelectListWindow() {
  if (m_spinner != nullptr && IsWindow(m_spinner)) DestroyWindow(m_spinner);
}

void SelectListWindow::SetSpinner(HWND spinner) {
  m_spinner = spinner;
  PlaceSpinner();
}

void SelectListWindow::PlaceSpinner() const {
  HWND list = Handle();
  if (m_spinner == nullptr || !IsWindow(m_spinner) || list == nullptr || !IsWindow(list)) return;
  RECT box{}, own{};
  GetWindowRect(list, &box);
  GetWindowRect(m_spinner, &own);
  POINT origin{box.right, box.top};
  ScreenToClient(GetParent(m_spinner), &origin);
  const bool visible = (GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE) != 0;
  const UINT shown = visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(m_spinner, nullptr, origin.x, origin.y, own.right - own.left, box.bottom - box.top,
               SWP_NOZORDER | SWP_NOACTIVATE | shown);
}

LRESULT SelectListWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      m_control.TakeFocus();
      return Default(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = Default(message, wParam, lParam);
      PlaceSpinner();
      return result;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (wParam == kKeyUp || wParam == kKeyDown) {
        PostToHost(WM_KEYDOWN, wParam, 0);
        return 0;
      }
      return Default(message, wParam, lParam);
    case WM_COMMAND: {
      // The host sends the list's own selection change back to it.
      const bool ours = HIWORD(wParam) == LBN_SELCHANGE && reinterpret_cast<HWND>(lParam) == Handle();
      const LRESULT result = Default(message, wParam, lParam);
      if (ours) OnSelChange();
      return result;
    }
    case OCM_CTLCOLORLISTBOX: return AnswerColour(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
  }
}

void WMLSingleSelectBox::OnSelChange() {
  HWND list = Handle();
  if (list == nullptr || !IsWindow(list)) return;
  const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0 || SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) != 0) return;
  m_node.SelectIndex(static_cast<std::size_t>(row), true);
}

void MultiSelectBox::OnSelChange() {
  HWND list = Handle();
  if (list == nullptr || !IsWindow(list)) return;
  const LRESULT count = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
  std::vector<int> rows(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (!rows.empty()) {
    const LRESULT read = SendMessageW(list, LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  }
  m_node.SetSelection(std::vector<std::size_t>(rows.begin(), rows.end()));
}
