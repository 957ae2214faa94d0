// Helpers that reach a dialog's controls by id: text, integers, check
// states, template coordinates, and centring a dialog over its owner.
#include <algorithm>
#include <climits>
#include <string>

#include "platform/sys/wide_string.h"
#include "platform/ui/dialogs/dialog_state.h"

namespace platform {
namespace {

// The lookup shared by the helpers below: a missing control sets the last error here, and the
// callers only choose the value they return.
HWND ItemOrFail(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return item;
}

// Reads a whole decimal number (blanks around it allowed); false for
// anything else or a value out of range.
bool ParseInteger(WideStringView text, bool isSigned, long long& value) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsSpace16(text[begin])) ++begin;
  while (end > begin && IsSpace16(text[end - 1])) --end;
  bool negative = false;
  // A minus counts only for signed reads. In an unsigned read it stays in the text and fails the
  // digit check below, as a plus sign does in both.
  if (begin < end && text[begin] == u'-' && isSigned) {
    negative = true;
    ++begin;
  }
  // Catches empty text, blanks alone and a lone minus.
  if (begin == end) return false;
  unsigned long long magnitude = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    magnitude = magnitude * 10 + unsigned(text[i] - u'0');
    // Checked after each digit, so the magnitude never exceeds UINT_MAX before the next
    // multiplication by ten and cannot overflow 64 bits, however long the text is.
    if (magnitude > UINT_MAX) return false;
  }
  if (isSigned) {
    // The negative side reaches one further: "-2147483648" passes, while "2147483648" is out of
    // range.
    if (negative ? magnitude > 1ull + INT_MAX : magnitude > unsigned(INT_MAX)) return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  } else {
    value = static_cast<long long>(magnitude);
  }
  return true;
}

}  // namespace
}  // namespace platform

using namespace platform;

// An answer of 0 can come from the control itself as well as from a missing one.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = ItemOrFail(dialog, id);
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = ItemOrFail(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count) {
  HWND item = ItemOrFail(dialog, id);
  if (!item) {
    // A missing control still leaves the caller a terminated, empty string, provided the buffer
    // has room for one character.
    if (text && count > 0) text[0] = 0;
    return 0;
  }
  return UINT(GetWindowTextW(item, text, count));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // `value` carries the bits of either kind: 4294967295 is written as "-1" when signed and as
  // itself otherwise.
  const std::string digits = isSigned ? std::to_string(int(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

// 0 is a valid number as well as the failure value, so only `translated` tells them apart. A
// signed "-5" comes back as 4294967291, which the caller casts to int.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared first, so that every early return below reports failure.
  if (translated) *translated = FALSE;
  HWND item = ItemOrFail(dialog, id);
  if (!item) return 0;
  std::u16string text(std::size_t(GetWindowTextLengthW(item)) + 1, u'\0');
  // Cuts the string to the characters really copied; the terminator left in would fail the digit
  // check.
  text.resize(std::size_t(GetWindowTextW(item, text.data(), int(text.size()))));
  long long value = 0;
  if (!ParseInteger(text, isSigned, value)) return 0;
  if (translated) *translated = TRUE;
  return UINT(value);
}

// TRUE says only that the control exists; its answer to BM_SETCHECK is not looked at.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = ItemOrFail(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = ItemOrFail(dialog, id);
  // A missing control reads as 0, the same as BST_UNCHECKED.
  return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Checks one button and clears the others whose ids lie in the range, both ends included. A
// `checkId` outside the range clears them all. Only direct children of the dialog are visited.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id >= firstId && id <= lastId)
      SendMessageW(child, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  const auto state = FindDialogState(dialog);
  // The scale comes from the dialog's state, so a window without one fails just as a null
  // rectangle does.
  if (!state || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  rect->left = state->ScaleX(rect->left);
  rect->right = state->ScaleX(rect->right);
  return TRUE;
}

BOOL CenterDialogOverOwner(HWND dialog) {
  RECT own{};
  if (!GetWindowRect(dialog, &own)) return FALSE;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT area{0, 0, screenWidth, screenHeight};
  // Without an owner the dialog is centred on the whole screen.
  if (HWND owner = GetParent(dialog)) GetWindowRect(owner, &area);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  // An owner from 20 to 120 and a dialog 60 wide give 20 + (100 - 60) / 2 = 40. A dialog wider
  // than its owner gets a negative offset and sticks out on both sides.
  const int x = area.left + ((area.right - area.left) - width) / 2;
  const int y = area.top + ((area.bottom - area.top) - height) / 2;
  // The clamp keeps the dialog on the screen even when its owner lies near an edge. The inner max
  // stops the upper bound from falling below 0, which std::clamp does not allow: a dialog 200 wide
  // on a screen of 176 is placed at 0.
  return SetWindowPos(dialog, nullptr, std::clamp(x, 0, std::max(0, screenWidth - width)),
                      std::clamp(y, 0, std::max(0, screenHeight - height)), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
