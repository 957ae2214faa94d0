/*
 * Edits one favourite, new or existing, in a full-screen dialog. OnInitDialog fills the fields
 * from m_favorite, and OnOk reads them back, checks them and writes m_favorite only when
 * everything is accepted, so a cancelled dialog leaves it as it was. The list is only searched
 * here for a favourite of the same name; storing the result is left to the caller, after Run has
 * returned IDOK. The rate can be typed or stepped, and both ways go through ReadRate. The methods
 * reach the controls through m_dialog, which is set on WM_INITDIALOG and cleared when Run ends.
 */
#include "shell/favourites/favorite_edit_dialog.h"

#include <algorithm>
#include <string>

#include "base/text/resource_string.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/resource_text.h"
#include "shell/dialogs/shell_dialogs.h"

namespace {

constexpr UINT kAddCaption = 39;
constexpr UINT kModifyCaption = 40;
constexpr UINT kReplaceQuestion = 41;
constexpr UINT kFavoritesCaption = 32;
constexpr UINT kOkText = 25;
constexpr UINT kCancelText = 26;
// The address leaves room in the stored value for a one-character name,
// the two line feeds and a one-digit rate; OK checks the whole value.
constexpr std::size_t kMaxAddressLength = FavoriteList::kMaxValueLength - 4;

// The field's text as a number (decimal digits, blanks around them
// allowed); false for anything else or a number past `limit`.
bool ReadNumber(const WideString& text, unsigned limit, unsigned& number) {
  const WideString digits = TrimSpace(text);
  // Empty text and text with a non-digit return false before `number` is written, so the caller's
  // value stays.
  if (digits.empty()) return false;
  unsigned long value = 0;
  for (char16_t c : digits) {
    if (!platform::IsDigit16(c)) return false;
    // The value sticks at limit + 1 once it is past the limit, so more digits cannot bring it back
    // into range. With a limit of 5, "123" goes 1, 6, 6.
    value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - u'0'), limit + 1ul);
  }
  // Also written for a number that is too large, as limit + 1, although the result is then false.
  number = static_cast<unsigned>(std::min<unsigned long>(value, limit + 1ul));
  return value <= limit;
}

}  // namespace

INT_PTR FavoriteEditDialog::Run(HWND owner) {
  const INT_PTR result =
      DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), owner, Procedure, reinterpret_cast<LPARAM>(this));
  m_dialog = nullptr;
  return result == IDOK ? IDOK : IDCANCEL;
}

INT_PTR FavoriteEditDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<FavoriteEditDialog*>(lParam);
    // Set before OnInitDialog, which reaches the window and its controls through m_dialog.
    self->m_dialog = dialog;
    self->OnInitDialog();
    return FALSE;  // the name field has the focus
  }
  auto* self = reinterpret_cast<FavoriteEditDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        self->OnOk();
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kSpinId || header->code != UDN_DELTAPOS) return FALSE;
      const bool refused = self->OnSpin(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
      // A dialog procedure's return value only says that the message was handled; the spin control
      // gets its answer from DWLP_MSGRESULT, where nonzero refuses the step.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, refused ? 1 : 0);
      return TRUE;
    }
    case WM_HOTKEY:
      if (!IsBackHotKey(lParam)) return FALSE;
      // Passes the back key on to the focused field, so that it edits the text instead of leaving
      // the dialog.
      SHSendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

void FavoriteEditDialog::OnInitDialog() {
  InitFullScreenDialog(m_dialog);
  const WideString caption = ResourceText(m_mode == Mode::Add ? kAddCaption : kModifyCaption);
  SetWindowTextW(m_dialog, caption.c_str());
  HWND bar = nullptr;
  if (!CreateSoftKeyBar(m_dialog, kSoftKeyBar, bar)) return;
  SetSoftKey(bar, IDOK, kOkText, 0);
  SetSoftKey(bar, IDCANCEL, kCancelText, 1);
  OverrideBackKey(bar);
  SendDlgItemMessageW(m_dialog, kSpinId, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(m_dialog, kRateId)), 0);
  // These limits are the same ones that OnOk uses to read the two fields back.
  SendDlgItemMessageW(m_dialog, kNameId, EM_LIMITTEXT, FavoriteList::kMaxNameLength, 0);
  SendDlgItemMessageW(m_dialog, kAddressId, EM_LIMITTEXT, kMaxAddressLength, 0);
  SetDlgItemTextW(m_dialog, kNameId, m_favorite.name.c_str());
  SetDlgItemTextW(m_dialog, kAddressId, m_favorite.address.c_str());
  SetDlgItemInt(m_dialog, kRateId, std::min(m_favorite.rate, Favorite::kMaxRate), FALSE);
  SetFocus(GetDlgItem(m_dialog, kNameId));
}

bool FavoriteEditDialog::OnSpin(int delta) {
  unsigned rate = 0;
  // For a rate out of range, ReadRate has already beeped and moved the focus to the field, even if
  // the step then goes ahead.
  if (!ReadRate(rate)) {
    // Past the range it is brought back into it; no number at all stops the step.
    if (!ReadNumber(WindowText(GetDlgItem(m_dialog, kRateId), 16), ~0u - 1, rate)) return true;
    rate = std::min(rate, Favorite::kMaxRate);
  }
  // The delta is subtracted, so -1 raises the rate and 1 lowers it. The rate is made signed first:
  // 0 with a delta of 1 gives -1, clamped to 0, where an unsigned value would wrap round.
  const long next = std::clamp(static_cast<long>(rate) - delta, 0l, static_cast<long>(Favorite::kMaxRate));
  SetDlgItemInt(m_dialog, kRateId, static_cast<UINT>(next), FALSE);
  return false;
}

bool FavoriteEditDialog::ReadRate(unsigned& rate) {
  if (ReadNumber(WindowText(GetDlgItem(m_dialog, kRateId), 16), Favorite::kMaxRate, rate)) return true;
  Refuse(kRateId);
  return false;
}

// Only signals the problem and moves the focus; the caller must still return to keep the dialog
// open.
void FavoriteEditDialog::Refuse(int controlId) {
  MessageBeep(MB_OK);
  SetFocus(GetDlgItem(m_dialog, controlId));
}

void FavoriteEditDialog::OnOk() {
  Favorite edited;
  if (!ReadRate(edited.rate)) return;
  edited.name = TrimSpace(WindowText(GetDlgItem(m_dialog, kNameId), FavoriteList::kMaxNameLength));
  edited.address = TrimSpace(WindowText(GetDlgItem(m_dialog, kAddressId), kMaxAddressLength));
  // A name or address of blanks alone is empty after trimming, and the dialog stays open without a
  // beep.
  if (edited.name.empty() || edited.address.empty()) return;
  if (!edited.Storable()) {
    // Line feeds separate the parts of the stored value, so a line break in the name puts the
    // focus there; otherwise it goes to the address.
    Refuse(edited.name.find_first_of(u"\r\n") != WideString::npos ? kNameId : kAddressId);
    return;
  }
  // The favourite being modified does not count as another of its name.
  const int taken = m_list.Find(edited.name);
  // Compares the name of the entry found with the original name. Modifying "News" and keeping its
  // name asks nothing, while renaming it to an existing "Mail" brings up the replace question.
  const bool itself = m_mode == Mode::Modify && taken >= 0 && m_list.At(static_cast<std::size_t>(taken)).name == m_originalName;
  if (taken >= 0 && !itself) {
    const WideString question = FillResourceText(kReplaceQuestion, {edited.name});
    const WideString caption = ResourceText(kFavoritesCaption);
    if (MessageBoxW(m_dialog, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  m_favorite = edited;
  EndDialog(m_dialog, IDOK);
}
