// Inside the dialog layer: what the dialog manager keeps per dialog window,
// creation from a parsed template, and the modal loop.
#pragma once

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/dialogs/dialog_template.h"
#include "platform/ui/dialogs/dialogs.h"

namespace platform {

struct DialogState {
  // EndDialog may come from another thread: the result is stored before
  // `ended` is set.
  std::atomic<INT_PTR> result{0};
  std::atomic<bool> ended{false};
  bool modal = false;
  HWND savedFocus = nullptr;  // the control to focus when the dialog is activated again
  // The active window and the focus when the dialog was made: a modal
  // dialog gives them back when it ends.
  HWND activeBefore = nullptr;
  HWND focusBefore = nullptr;
  int defaultId = IDOK;
  HFONT font = nullptr;
  bool ownsFont = false;
  // Template x and width times numerator / denominator give pixels.
  int scaleNumerator = 1;
  int scaleDenominator = 1;

  int ScaleX(int value) const { return int(std::lround(double(value) * scaleNumerator / scaleDenominator)); }
};

// The state of a dialog window; null for other windows. The state lives
// from creation (or, for a dialog class of a program's own, from the first
// message DefDlgProcW sees) until WM_NCDESTROY.
// Shared, so that a caller keeps it while the dialog may go meanwhile.
std::shared_ptr<DialogState> FindDialogState(HWND window);
std::shared_ptr<DialogState> AddDialogState(HWND window);
void RemoveDialogState(HWND window);

// The window procedure of the "#32770" class.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the dialog and its controls from the template, sends
// WM_INITDIALOG and, for a modeless dialog with WS_VISIBLE, shows it.
// Null with the reason in `error` when a control cannot be created.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent,
                              DLGPROC procedure, LPARAM param, bool modal, std::string& error);

// Gives a modal dialog that made no soft-key bar while it was initialised
// the dialog manager's soft keys as a bar: the default button on the left
// key, Cancel on the right, labelled as those buttons are.
void GiveDialogSoftKeys(HWND dialog);

// Runs the modal loop of a created dialog and destroys it; answers the
// EndDialog value.
INT_PTR RunModalDialog(HWND dialog, HWND owner);

// The top-level window a window belongs to (itself for a top-level one).
HWND TopLevelWindowOf(HWND window);

// A control that is visible itself and enabled: one that can take the focus.
bool IsUsableControl(HWND control);

// Moves the keyboard focus to a control of the dialog as the dialog
// manager does: an edit control's text gets selected.
void SetDialogFocus(HWND dialog, HWND control);

}  // namespace platform
