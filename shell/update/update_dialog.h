// The "Online update" dialog: the user presses "Update", the package is
// downloaded with the load query, verified, staged by the installer and
// moved into place, the replaced files kept for a roll-back. The new
// version runs from the next start. Errors end in a message box; some let
// the user try again from the same dialog.
#pragma once

#include <string>

#include "platform/sys/wide_string.h"
#include "platform/ui/ui_types.h"
#include "shell/update/update_job.h"

enum UpdateRunResult : int {
  kUpdateClosed = 0,     // closed, cancelled or nothing to load
  kUpdateInstalled = 1,
  kUpdateRunFailed = 2,
};

inline constexpr int kCommandUpdateNow = 21500;

// The whole run from the menu command; a second run after an installed
// update shows that a restart is due and does nothing else.
int RunOnlineUpdate(HINSTANCE instance, HWND owner, const std::string& address, WideStringView version);
// Forgets an update installed in this run (a test runs several runs in
// one process).
void ForgetInstalledUpdate();
int RunUpdateDialog(UpdateJob& job, HWND owner, UINT firstTextId);
// True when the handle was signalled; false when the dialog was cancelled
// or a quit message came. Raises Autoupdt::Exception when the wait fails.
bool WaitWithMessages(UpdateJob& job, HANDLE handle);
