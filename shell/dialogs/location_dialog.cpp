#include "shell/dialogs/location_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/ui/controls/listbox.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/registry_store.h"

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;
// A typed address's value name is its index: at most 3 digits and the terminator.
constexpr DWORD kNameCapacity = 10;

RECT WindowRectIn(HWND dialog, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The index a value is named by, or nothing for another name.
bool IndexOf(WideStringView name, unsigned long& index) {
  if (name.empty() || name.size() > 9) return false;
  index = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') return false;
    index = index * 10 + static_cast<unsigned long>(c - u'0');
  }
  return true;
}

// Moves an address already in the list (as it is, or with "http://" in
// front of it) to the newest place, or appends it, dropping the oldest past
// the bound.
void AddTo(std::vector<WideString>& list, WideStringView text) {
  const WideString withScheme = WideString(u"http://") + WideString(text);
  const auto found = std::find_if(list.begin(), list.end(),
                                  [&](const WideString& entry) { return entry == text || entry == withScheme; });
  if (found != list.end()) {
    WideString entry = std::move(*found);
    list.erase(found);
    list.push_back(std::move(entry));
    return;
  }
  list.emplace_back(text);
  if (list.size() > LocationDialog::kMaxTypedAddresses) list.erase(list.begin());
}

// The registry's list, oldest first: the values named by an index, in its order.
std::vector<WideString> ReadTypedAddresses(RegistryStore& registry) {
  // The registry lists values in the order they were made; the list's order is their index.
  std::map<unsigned long, WideString> byIndex;
  registry.EnumStringValues(LocationDialog::kHistorySubkey, kNameCapacity, LocationDialog::kMaxAddressLength + 1,
                            [&](WideStringView name, WideStringView text) {
                              unsigned long index = 0;
                              if (IndexOf(name, index)) byIndex[index] = WideString(text);
                            });
  std::vector<WideString> typed;
  for (auto& [index, text] : byIndex) typed.push_back(std::move(text));
  if (typed.size() > LocationDialog::kMaxTypedAddresses) {
    typed.erase(typed.begin(), typed.end() - LocationDialog::kMaxTypedAddresses);
  }
  return typed;
}

}  // namespace

INT_PTR LocationDialog::Run(HWND owner) {
  const INT_PTR result =
      DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), owner, Procedure, reinterpret_cast<LPARAM>(this));
  m_edit = nullptr;
  m_list = nullptr;
  return result == IDOK ? IDOK : IDCANCEL;
}

WideString LocationDialog::GetUrl() const {
  WideString url = TrimSpace(m_current);
  if (url.empty()) return url;
  const std::size_t colon = url.find(u':');
  if (colon == WideString::npos || colon > 5) url.insert(0, u"http://");
  return url;
}

void LocationDialog::SetCurrentAddress(WideStringView text, bool add) {
  if (add) AddTypedAddress(text);
  m_current = text;
}

void LocationDialog::AddTypedAddress(WideStringView text) {
  AddTo(m_typed, text);
  AddTo(m_confirmed, text);
}

void LocationDialog::ClearTypedAddresses() {
  m_typed.clear();
  m_confirmed.clear();
  m_cleared = true;
}

void LocationDialog::LoadTypedAddresses(RegistryStore& registry) {
  if (m_list != nullptr) SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
  m_typed = ReadTypedAddresses(registry);
  m_confirmed.clear();
  m_cleared = false;
}

bool LocationDialog::SaveTypedAddresses(RegistryStore& registry) {
  if (m_confirmed.empty() && !m_cleared) return true;
  // Read, changed and written as one step for the other programs of the device.
  platform::RegistryUpdate update("the typed addresses");
  if (!update.Held()) return false;
  std::vector<WideString> typed = m_cleared ? std::vector<WideString>() : ReadTypedAddresses(registry);
  for (const WideString& text : m_confirmed) AddTo(typed, text);
  registry.DeleteSubkey(kHistorySubkey);
  for (std::size_t index = typed.size(); index-- > 0;) {
    const std::string name = std::to_string(index);
    registry.WriteString(kHistorySubkey, WideString(name.begin(), name.end()), typed[index], true);
  }
  // What did not reach the file stays to be saved.
  if (update.Finish() != ERROR_SUCCESS) return false;
  m_typed = std::move(typed);
  m_confirmed.clear();
  m_cleared = false;
  return true;
}

INT_PTR LocationDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    reinterpret_cast<LocationDialog*>(lParam)->OnInitDialog(dialog);
    return FALSE;  // the field has the focus
  }
  auto* self = reinterpret_cast<LocationDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == kEditId && code == EN_CHANGE) {
        self->OnEditChanged();
      } else if (id == kListId && code == LBN_SETFOCUS) {
        if (SendMessageW(self->m_list, LB_GETCOUNT, 0, 0) == 1) SendMessageW(self->m_list, LB_SETCURSEL, 0, 0);
      } else if (id == IDOK) {
        self->OnOk(dialog);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_HOTKEY:
      if (!IsBackHotKey(lParam)) return FALSE;
      SHSendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
    case WM_SIZE:
      self->Layout(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

void LocationDialog::OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  HWND bar = nullptr;
  if (!CreateSoftKeyBar(dialog, kSoftKeyBar, bar)) return;
  SetSoftKey(bar, IDOK, 25u, 0);
  SetSoftKey(bar, IDCANCEL, 26u, 1);
  OverrideBackKey(bar);
  m_edit = GetDlgItem(dialog, kEditId);
  m_list = GetDlgItem(dialog, kListId);
  SendMessageW(m_edit, EM_LIMITTEXT, kMaxAddressLength, 0);
  Layout(dialog);
  const WideString current = m_current;
  SetWindowTextW(m_edit, current.c_str());
  m_current = current;
  FillList(m_current);
  SetFocus(m_edit);
}

void LocationDialog::Layout(HWND dialog) {
  HWND label = GetDlgItem(dialog, kLabelId);
  if (label == nullptr || m_edit == nullptr || m_list == nullptr) return;
  RECT client{};
  GetClientRect(dialog, &client);
  const RECT labelRect = WindowRectIn(dialog, label);
  const RECT editRect = WindowRectIn(dialog, m_edit);
  const int right = client.right - GetSystemMetrics(SM_CXVSCROLL) - kMargin;
  MoveWindow(label, kMargin, kMargin, labelRect.right - labelRect.left, labelRect.bottom - labelRect.top, TRUE);
  const int editTop = kMargin + (labelRect.bottom - labelRect.top) + kGap;
  const int editHeight = editRect.bottom - editRect.top;
  MoveWindow(m_edit, kMargin, editTop, right - kMargin, editHeight, TRUE);
  const int listTop = editTop + editHeight + kGap;
  MoveWindow(m_list, kMargin, listTop, right - kMargin, std::max(0, client.bottom - kMargin - listTop), TRUE);
}

void LocationDialog::FillList(WideStringView prefix) {
  if (m_list == nullptr) return;
  SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
  for (auto it = m_typed.rbegin(); it != m_typed.rend(); ++it) {
    if (WideStringView(*it).substr(0, prefix.size()) != prefix) continue;
    SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(it->c_str()));
  }
}

void LocationDialog::OnEditChanged() {
  m_current = WindowText(m_edit, kMaxAddressLength + 1);
  FillList(m_current);
}

void LocationDialog::OnOk(HWND dialog) {
  if (m_list != nullptr && GetFocus() == m_list) {
    const LRESULT selected = SendMessageW(m_list, LB_GETCURSEL, 0, 0);
    if (selected >= 0) {
      const LRESULT length = SendMessageW(m_list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
      WideString text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
      SendMessageW(m_list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
      SetWindowTextW(m_edit, text.c_str());
      // The caret at the end, as after typing the address: Back deletes from there.
      SendMessageW(m_edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
      SetFocus(m_edit);
    }
    return;
  }
  if (GetUrl().empty()) return;
  AddTypedAddress(m_current);
  EndDialog(dialog, IDOK);
}
