#include "shell/favourites/favorites_dialog.h"

#include <array>
#include <string>

#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/resource_text.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/favourites/favorite_edit_dialog.h"
#include "shell/settings/registry_store.h"
#include "shell/settings/unsaved_message.h"

namespace {

constexpr UINT kGoText = 28;
constexpr UINT kCloseText = 33;

struct Column {
  UINT title;
  int percent;  // of the dialog's client width
  FavoriteSortMode ascending;
};
constexpr std::array<Column, 3> kColumns{{
    {1204, 45, kSortNameAscending},
    {1205, 35, kSortAddressAscending},
    {1206, 20, kSortRateAscending},
}};

}  // namespace

INT_PTR FavoritesDialog::Run(HWND owner, WideStringView currentUrl) {
  m_currentUrl = currentUrl;
  m_result.clear();
  const INT_PTR result =
      DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), owner, Procedure, reinterpret_cast<LPARAM>(this));
  m_dialog = nullptr;
  m_view = nullptr;
  m_bar = nullptr;
  return result == kCommandGo ? kCommandGo : kCommandClose;
}

INT_PTR FavoritesDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<FavoritesDialog*>(lParam);
    self->m_dialog = dialog;
    self->OnInitDialog(dialog);
    return FALSE;  // the list has the focus
  }
  auto* self = reinterpret_cast<FavoritesDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return self->OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != static_cast<UINT_PTR>(kListId) || header->code != LVN_COLUMNCLICK)
        return FALSE;
      self->OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void FavoritesDialog::OnInitDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  if (!CreateSoftKeyBar(dialog, kSoftKeyBar, m_bar)) return;
  m_view = GetDlgItem(dialog, kListId);
  RECT client{};
  GetClientRect(dialog, &client);
  MoveWindow(m_view, 0, 0, client.right, client.bottom, TRUE);
  SendMessageW(m_view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    WideString title = ResourceText(kColumns[i].title);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = client.right * kColumns[i].percent / 100;
    column.pszText = title.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(m_view, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  DWORD mode = kSortStored;
  if (m_registry.ReadValue(kSortSubkey, kSortValue, mode) == ERROR_SUCCESS && mode <= kSortRateDescending)
    m_mode = static_cast<FavoriteSortMode>(mode);
  Refill(WideStringView());
  if (!m_list.Empty()) Select(0);
  UpdateLeftKey();
  SetFocus(m_view);
}

bool FavoritesDialog::OnCommand(int command) {
  switch (command) {
    case kCommandGo:
      OnGo();
      return true;
    case kCommandClose:
      End(kCommandClose);
      return true;
    case kCommandNew:
      OnNew();
      return true;
    case kCommandModify:
      OnModify();
      return true;
    case kCommandDelete:
      OnDelete();
      return true;
    default:
      return false;
  }
}

void FavoritesDialog::OnGo() {
  const int row = Selected();
  if (row >= 0) m_result = m_list.At(static_cast<std::size_t>(row)).address;
  End(kCommandGo);
}

void FavoritesDialog::End(INT_PTR result) {
  {
    const platform::RegistryUpdate update("the order of the favourites");
    m_registry.WriteDword(kSortSubkey, kSortValue, m_mode, true);
  }
  EndDialog(m_dialog, result);
}

bool FavoritesDialog::Saved(const std::function<void()>& change) {
  platform::RegistryUpdate update("a change to the favourites");
  change();
  return update.Finish() == ERROR_SUCCESS;
}

void FavoritesDialog::AfterChange(bool saved) {
  UpdateLeftKey();
  if (!saved) ShowUnsaved(m_dialog, kFavouritesUnsavedText);
}

void FavoritesDialog::OnNew() {
  Favorite favorite;
  favorite.address = m_currentUrl;
  FavoriteEditDialog edit(FavoriteEditDialog::Mode::Add, favorite, m_list);
  if (edit.Run(m_dialog) != IDOK) return;
  const bool saved = Saved([&] { m_list.Store(favorite); });
  Refill(favorite.name);
  AfterChange(saved);
}

void FavoritesDialog::OnModify() {
  const int row = Selected();
  if (row < 0) return;
  Favorite favorite = m_list.At(static_cast<std::size_t>(row));
  FavoriteEditDialog edit(FavoriteEditDialog::Mode::Modify, favorite, m_list);
  if (edit.Run(m_dialog) != IDOK) return;
  const bool saved = Saved([&] { m_list.Replace(row, favorite); });
  Refill(favorite.name);
  AfterChange(saved);
}

void FavoritesDialog::OnDelete() {
  const int row = Selected();
  if (row < 0) return;
  const bool saved = Saved([&] { m_list.Remove(row); });
  SendMessageW(m_view, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  if (!m_list.Empty()) Select(row > 0 ? row - 1 : 0);
  AfterChange(saved);
}

void FavoritesDialog::OnColumnClick(int column) {
  if (m_list.Empty() || column < 0 || static_cast<std::size_t>(column) >= kColumns.size()) return;
  const FavoriteSortMode ascending = kColumns[static_cast<std::size_t>(column)].ascending;
  m_mode = m_mode == ascending ? static_cast<FavoriteSortMode>(ascending + 1) : ascending;
  const int row = Selected();
  const WideString name = row >= 0 ? m_list.At(static_cast<std::size_t>(row)).name : WideString();
  Refill(name);
}

void FavoritesDialog::Refill(WideStringView selectName) {
  if (m_view == nullptr) return;
  m_list.Sort(m_mode);
  SendMessageW(m_view, LVM_DELETEALLITEMS, 0, 0);
  for (std::size_t i = 0; i < m_list.Size(); ++i) {
    const Favorite& favorite = m_list.At(i);
    const std::string rate = std::to_string(favorite.rate);
    WideString cells[] = {favorite.name, favorite.address, WideString(rate.begin(), rate.end())};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = cells[0].data();
    const auto row = SendMessageW(m_view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int sub = 1; sub < 3; ++sub) {
      item.iSubItem = sub;
      item.pszText = cells[sub].data();
      SendMessageW(m_view, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
  }
  if (!selectName.empty()) Select(m_list.Find(selectName));
}

void FavoritesDialog::Select(int row) {
  if (row < 0) return;
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(m_view, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  SendMessageW(m_view, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

int FavoritesDialog::Selected() const {
  if (m_view == nullptr) return -1;
  return static_cast<int>(SendMessageW(m_view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void FavoritesDialog::UpdateLeftKey() {
  if (m_list.Empty()) {
    SetSoftKey(m_bar, kCommandClose, kCloseText, 0);
  } else {
    SetSoftKey(m_bar, kCommandGo, kGoText, 0);
  }
}
