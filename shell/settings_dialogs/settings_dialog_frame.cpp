#include "shell/settings_dialogs/settings_dialog_frame.h"

#include <algorithm>
#include <array>

#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"

namespace {

constexpr UINT kOkCancelBar = 10012;
constexpr UINT kOkText = 25;
constexpr UINT kCancelText = 26;
constexpr std::array<UINT, 3> kPortraitTemplates = {10105, 10106, 10107};
constexpr std::array<UINT, 3> kLandscapeTemplates = {10108, 10109, 10110};
// The device's "default" beep.
constexpr UINT kBeep = 0xFFFFFFFF;

const std::array<UINT, 3>* g_templates = &kPortraitTemplates;

}  // namespace

void ChooseSettingsDialogTemplates() {
  const bool portrait = GetSystemMetrics(SM_CYSCREEN) >= GetSystemMetrics(SM_CXSCREEN);
  g_templates = portrait ? &kPortraitTemplates : &kLandscapeTemplates;
}

UINT SettingsDialogTemplate(SettingsDialogKind kind) { return (*g_templates)[static_cast<std::size_t>(kind)]; }

bool InitSettingsDialog(HWND dialog) {
  InitFullScreenDialog(dialog);
  HWND bar = nullptr;
  if (!CreateSoftKeyBar(dialog, kOkCancelBar, bar)) return false;
  SetSoftKey(bar, IDOK, kOkText, 0);
  SetSoftKey(bar, IDCANCEL, kCancelText, 1);
  OverrideBackKey(bar);
  return true;
}

INT_PTR PassBackKeyToFocus(WPARAM wParam, LPARAM lParam) {
  if (!IsBackHotKey(lParam)) return FALSE;
  SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
  return TRUE;
}

int FieldRange::Clamp(long long value) const {
  return static_cast<int>(std::clamp<long long>(value, minimum, maximum));
}

void WriteTextField(HWND dialog, int id, WideStringView text) {
  const WideString copy(text);
  SetDlgItemTextW(dialog, id, copy.c_str());
}

WideString ReadTextField(HWND dialog, int id) {
  return WindowText(GetDlgItem(dialog, id));
}

void WriteCheckField(HWND dialog, int id, int state) {
  CheckDlgButton(dialog, id, state >= 0 && state <= 2 ? static_cast<UINT>(state) : 0);
}

int ReadCheckField(HWND dialog, int id) { return static_cast<int>(IsDlgButtonChecked(dialog, id)); }

void WriteNumberField(HWND dialog, int id, int value) { SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE); }

namespace {

// The field's text as an unsigned number, or nothing.
bool FieldNumber(HWND dialog, int id, UINT& number) {
  BOOL translated = FALSE;
  number = GetDlgItemInt(dialog, id, &translated, FALSE);
  return translated != FALSE;
}

void RefuseField(HWND dialog, int id) {
  MessageBeep(kBeep);
  SetFocus(GetDlgItem(dialog, id));
}

}  // namespace

bool ReadNumberField(HWND dialog, int id, FieldRange range, int& value) {
  UINT number = 0;
  if (!FieldNumber(dialog, id, number) || number < static_cast<UINT>(range.minimum) ||
      number > static_cast<UINT>(range.maximum)) {
    RefuseField(dialog, id);
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

LRESULT OnSpinnerStep(HWND dialog, const NMUPDOWN& step, int fieldId, FieldRange range) {
  int value = 0;
  int next = 0;
  if (ReadNumberField(dialog, fieldId, range, value)) {
    // The spinners keep their default range, which runs downwards: the
    // arrow that raises the number reports a negative step.
    next = range.Clamp(static_cast<long long>(value) - step.iDelta);
  } else {
    UINT number = 0;
    if (!FieldNumber(dialog, fieldId, number)) return 1;
    next = range.Clamp(number);
  }
  WriteNumberField(dialog, fieldId, next);
  return 0;
}

void EnableControls(HWND dialog, std::initializer_list<int> ids, bool enable) {
  for (int id : ids) EnableWindow(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}
