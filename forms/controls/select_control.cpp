#include "forms/controls/select_control.h"

#include <algorithm>

#include "forms/controls/input_control.h"
#include "forms/controls/select_control_box.h"
#include "forms/controls/select_list_windows.h"
#include "forms/nodes/select_node.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/controls/listbox.h"

namespace {

// Child, tab stop, no integral height, notify; and multiple selection. Made
// hidden like every control: the first paint of the box shows the list (and
// the spinner with it) where the box is, so a select below the part in view
// never shows at the host's corner.
constexpr DWORD kSingleListStyle = 0x40010101;
constexpr DWORD kMultipleListStyle = 0x40010109;
// Child; wrap, set buddy integer, align right, horizontal, expandable. A
// child of the host moves with the page when it scrolls.
constexpr DWORD kSpinnerStyle = 0x40000247;
constexpr LPARAM kOptionRow = 0;
constexpr LPARAM kGroupRow = 1;
constexpr char16_t kGroupIndent[] = u"   ";
constexpr std::int32_t kRowPadding = 40;

}  // namespace

SelectControl::SelectControl(DocumentView& view, SelectNode& node) : NativeControlBase(view, node), m_select(node) {}

void SelectControl::CreateWindow() {
  m_rowWidth = Measure(u"M").cx + 8;
  m_rowHeight = Measure(u"(").cy + 5;
  std::unique_ptr<SelectListWindow> window;
  if (m_select.IsMultiple()) {
    window = std::make_unique<MultiSelectBox>(*this, m_select);
  } else {
    window = std::make_unique<WMLSingleSelectBox>(*this, m_select);
  }
  const DWORD disabled = DisabledStyle();
  const DWORD style = (m_select.IsMultiple() ? kMultipleListStyle : kSingleListStyle) | disabled;
  if (!window->Create(u"ListBox", u"", style, 0, GetHostWindow())) return;
  HWND list = window->Handle();
  // A disabled list keeps a disabled spinner, so its arrows cannot choose either.
  HWND spinner = CreateWindowExW(0, UPDOWN_CLASSW, u"", kSpinnerStyle | disabled, 0, 0, 0, 0, GetHostWindow(),
                                 nullptr, nullptr, nullptr);
  if (spinner != nullptr) SendMessageW(spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0);
  window->SetSpinner(spinner);
  m_list = window.get();
  m_window = std::move(window);
  // Taking the buddy narrows the list; it starts at its own size again, the
  // spinner beside it.
  SetWindowPos(list, nullptr, 0, 0, m_rowWidth, m_rowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyStyle();
}

HWND SelectControl::GetSpinner() const { return m_list != nullptr ? m_list->Spinner() : nullptr; }

std::int32_t SelectControl::SpinnerWidth() const {
  RECT own{};
  HWND spinner = GetSpinner();
  if (spinner == nullptr || !GetWindowRect(spinner, &own)) return 0;
  return own.right - own.left;
}

void SelectControl::AddRow(WideStringView text, LPARAM data) {
  HWND list = GetWindowHandle();
  if (list == nullptr) return;
  const WideString row = m_prefix + WideString(text);
  const LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  if (index >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(index), data);
  m_rowWidth = std::max(m_rowWidth, Measure(row).cx + kRowPadding);
  // Sized where it stands: a list whose box is out of view must not show up
  // at the host's corner until its box is painted again.
  SetWindowPos(list, nullptr, 0, 0, m_rowWidth, m_rowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void SelectControl::AddOption(WideStringView text) { AddRow(text, kOptionRow); }

void SelectControl::AddGroup(const OptGroupNode& group) {
  AddRow(group.GetLabel(), kGroupRow);
  m_prefix = kGroupIndent;
}

void SelectControl::EndGroup(const OptGroupNode&) { m_prefix.clear(); }

int SelectControl::GetSelectedRow() {
  HWND list = GetWindowHandle();
  if (list == nullptr) return -1;
  const UINT message = m_select.IsMultiple() ? LB_GETCARETINDEX : LB_GETCURSEL;
  return static_cast<int>(SendMessageW(list, message, 0, 0));
}

void SelectControl::SelectRow(int row, bool state) {
  HWND list = GetWindowHandle();
  if (list == nullptr) return;
  if (m_select.IsMultiple()) {
    SendMessageW(list, LB_SETSEL, state ? TRUE : FALSE, row);
  } else {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
}

void SelectControl::LoadValue() {
  HWND list = GetWindowHandle();
  if (list == nullptr) return;
  const std::vector<OptionEntry>& entries = m_select.GetEntries();
  const bool multiple = m_select.IsMultiple();
  if (!multiple && m_select.GetSize() < 2) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].item != nullptr && entries[i].item->IsSelected()) {
        SendMessageW(list, LB_SETCURSEL, i, 0);
        return;
      }
    }
    // The list shows an option, so the node and its variables say so too.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].item == nullptr) continue;
      entries[i].item->SetSelected(true);
      m_select.Commit();
      SendMessageW(list, LB_SETCURSEL, i, 0);
      return;
    }
    return;
  }
  // Every row deselected at once (a range from the last row down to the
  // first would select a one-row list instead).
  if (multiple) SendMessageW(list, LB_SETSEL, FALSE, -1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].item == nullptr || !entries[i].item->IsSelected()) continue;
    if (!multiple) {
      SendMessageW(list, LB_SETCURSEL, i, 0);
      return;
    }
    SendMessageW(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
  }
}

ControlSize SelectControl::GetPreferredSize() {
  HWND list = GetWindowHandle();
  if (list == nullptr) return ControlSize{};
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  m_rowWidth = 0;
  m_prefix.clear();
  SelectControlBox::FillOptionList(m_select, *this);
  LoadValue();
  return ControlSize{GetWidth() + SpinnerWidth(), GetHeight()};
}

void SelectControl::Resize(std::int32_t width, std::int32_t height) {
  NativeControlBase::Resize(std::max(0, width - SpinnerWidth()), height);
}

void SelectControl::ApplyStyle() {
  NativeControlBase::ApplyStyle();
  constexpr std::int32_t kHighestRow = 255;
  const auto height = static_cast<WORD>(std::clamp<std::int32_t>(m_rowHeight, 1, kHighestRow));
  if (HWND list = GetWindowHandle()) SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
}
