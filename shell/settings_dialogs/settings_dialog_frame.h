// What the General, Network and Appearance settings dialogs share: the
// choice of their templates for the screen's shape, the full-screen frame
// with the OK and Cancel soft keys and the Back key taken over, and the
// moving of fields between the dialog's data and its controls. A number
// field that does not hold a number in its range beeps, takes the focus
// and fails the read, so the dialog stays open.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/ui_types.h"

enum class SettingsDialogKind { General, Network, Appearance };

// Picks the portrait templates (General 10105, Network 10106, Appearance
// 10107) when the screen is at least as tall as wide, else the landscape
// ones (10108-10110). Done once at start-up; until then the portrait ones
// are used.
void ChooseSettingsDialogTemplates();
UINT SettingsDialogTemplate(SettingsDialogKind kind);

// The shared WM_INITDIALOG steps: full screen, the soft-key bar with "OK"
// (command 1) and "Cancel" (command 2), the Back key taken over so that it
// arrives as WM_HOTKEY. False when the bar cannot be made.
bool InitSettingsDialog(HWND dialog);

// The dialog procedure of a settings dialog class: WM_INITDIALOG keeps the
// object and calls its OnInitDialog(dialog), whose false ends the dialog
// (-1); once that succeeded, every later message goes to its
// OnMessage(message, wParam, lParam), which answers as a dialog procedure.
template <typename Dialog>
INT_PTR SettingsDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    if (!reinterpret_cast<Dialog*>(lParam)->OnInitDialog(dialog)) {
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      EndDialog(dialog, -1);
      return FALSE;
    }
    return TRUE;
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

// Runs the dialog of that kind modally over the owner: IDOK or IDCANCEL
// (also when the dialog cannot be made).
template <typename Dialog>
INT_PTR RunSettingsDialog(SettingsDialogKind kind, HWND owner, Dialog& object) {
  const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(SettingsDialogTemplate(kind)), owner,
                                         SettingsDialogProcedure<Dialog>, reinterpret_cast<LPARAM>(&object));
  return result == IDOK ? IDOK : IDCANCEL;
}

// Hands the Back key's notification (WM_HOTKEY) to the focused control, so
// that Back deletes a character in an edit; FALSE for another hot key.
INT_PTR PassBackKeyToFocus(WPARAM wParam, LPARAM lParam);

// An inclusive range of a number field.
struct FieldRange {
  int minimum;
  int maximum;
  int Clamp(long long value) const;
};

void WriteTextField(HWND dialog, int id, WideStringView text);
WideString ReadTextField(HWND dialog, int id);
// A check box's state 0 to 2; another value shows as 0.
void WriteCheckField(HWND dialog, int id, int state);
int ReadCheckField(HWND dialog, int id);
void WriteNumberField(HWND dialog, int id, int value);
// The field's unsigned number when it lies in the range; otherwise a beep,
// the focus on the field, and false.
bool ReadNumberField(HWND dialog, int id, FieldRange range, int& value);

// A spinner's step (UDN_DELTAPOS) for the number field it serves: the
// field's number less the step, clamped to the range, is written into the
// field, and 0 answered. An invalid number beeps and focuses the field; a
// number out of range is then clamped, and text that is no number at all
// refuses the step (answer 1).
LRESULT OnSpinnerStep(HWND dialog, const NMUPDOWN& step, int fieldId, FieldRange range);

// Enables or disables every control of the list.
void EnableControls(HWND dialog, std::initializer_list<int> ids, bool enable);
