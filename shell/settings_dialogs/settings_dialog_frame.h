// What the General, Network and Appearance settings dialogs share: the
// choice of their templates for the screen's shape, the full-screen frame
// with the OK and Cancel soft keys and the Back key taken over, and the
// moving of fields between the dialog's data and its controls. A number
// field that does not hold a number in its range beeps, takes the focus
// and fails the read, so the dialog stays open.
#pragma once

#include "platform/sys/wide_string.h"
#include "platform/ui/commctrl/commctrl.h"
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
