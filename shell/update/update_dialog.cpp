#include "shell/update/update_dialog.h"

#include "base/text/resource_string.h"
#include "platform/services/process.h"
#include "platform/sys/busy.h"
#include "platform/sys/files.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/update/update_files.h"
#include "shell/update/update_install.h"
#include "shell/update/update_wait.h"

namespace {

constexpr UINT kDialogTemplate = 21000;
constexpr UINT kDialogBar = 21001;
constexpr int kTextControl = 21501;

// Set while an update installed in this run waits for the next start.
bool g_installedThisRun = false;

LPCWSTR Text(UINT id) { return LoadResourceString(id); }

void ShowText(UpdateJob& job, UINT id) {
  LPCWSTR text = Text(id);
  SetDlgItemTextW(job.dialog, kTextControl, text != nullptr ? text : u"");
}

void EnableUpdateKey(UpdateJob& job, bool enable) {
  if (job.bar != nullptr) SendMessageW(job.bar, TB_ENABLEBUTTON, kCommandUpdateNow, enable ? 1 : 0);
}

// The text ends one dialog unit inside the client area on the right and below.
void FitText(HWND dialog) {
  HWND text = GetDlgItem(dialog, kTextControl);
  if (text == nullptr) return;
  RECT client{};
  GetClientRect(dialog, &client);
  RECT unit{0, 0, 1, 1};
  MapDialogRect(dialog, &unit);
  RECT place{};
  GetWindowRect(text, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  SetWindowPos(text, nullptr, 0, 0, client.right - unit.right - place.left, client.bottom - unit.bottom - place.top,
               SWP_NOZORDER | SWP_NOMOVE);
}

INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* job = reinterpret_cast<UpdateJob*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      job = reinterpret_cast<UpdateJob*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      job->dialog = dialog;
      InitFullScreenDialog(dialog);
      if (!CreateSoftKeyBar(dialog, kDialogBar, job->bar)) job->Set(kJobCancelled);
      FitText(dialog);
      return TRUE;
    case WM_SIZE:
      FitText(dialog);
      return TRUE;
    case WM_COMMAND:
      if (job == nullptr) return FALSE;
      if (LOWORD(wParam) == kCommandUpdateNow) job->Set(kJobUpdatePressed);
      if (LOWORD(wParam) == IDCANCEL) job->Set(kJobCancelled);
      return TRUE;
    default:
      return FALSE;
  }
}

[[noreturn]] void Raise(std::uint8_t kind, UINT messageId) { throw Autoupdt::Exception{kind, messageId}; }

// False when a quit message came or the dialog was cancelled first.
bool WaitForUpdatePressed(UpdateJob& job) {
  MSG message;
  while (!job.Has(kJobUpdatePressed | kJobCancelled)) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (!IsDialogMessageW(job.dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return !job.Has(kJobCancelled);
}

void StartDownload(UpdateJob& job) {
  // The folder comes first: the reply's package is written into it.
  if (!CreateDirectoryPath(GetUpdateFolder())) Raise(kUpdateFailed, kTextInternalError);
  UpdateSession& session = job.session;
  session.packageFile = GetPackageFile();
  session.redirects = 0;
  session.load = UpdateLoad{};
  if (!OpenUpdateSession(session, UpdateQuery::kLoad)) Raise(kUpdateRetry, kTextNetworkProblem);
  if (!UpdateRequestLoad(session, session.address)) {
    CloseUpdateSession(session);
    Raise(kUpdateRetry, kTextNetworkProblem);
  }
  EnableUpdateKey(job, false);
  job.Set(kJobSessionOpen);
  ShowText(job, kTextChecking);
}

// False when the wait ended without a reply (cancel or quit).
bool WaitForReply(UpdateJob& job) {
  do {
    if (!WaitWithMessages(job, job.session.event)) return false;
  } while (FollowUpdateRedirect(job.session));
  return true;
}

void EndInstaller(UpdateJob& job) {
  if (!job.Has(kJobInstallerRunning)) return;
  job.Clear(kJobInstallerRunning);
  TerminateProcess(job.installer, 0);
  CloseHandle(job.installer);
  job.installer = nullptr;
}

void EndSession(UpdateJob& job) {
  if (!job.Has(kJobSessionOpen)) return;
  job.Clear(kJobSessionOpen);
  CloseUpdateSession(job.session);
}

// One attempt; the result of the steps, or an exception.
int RunAttempt(UpdateJob& job) {
  job.session.load.errorKind = kUpdateDone;
  if (!WaitForUpdatePressed(job)) return kUpdateClosed;
  StartDownload(job);
  if (!WaitForReply(job)) {
    EndSession(job);
    return kUpdateClosed;
  }
  EndSession(job);
  const UpdateLoad& load = job.session.load;
  if (load.errorKind != kUpdateDone) Raise(load.errorKind, load.messageId);
  InstallPackage(job);
  ShowText(job, kTextInstalling);
  if (!WaitWithMessages(job, job.installer)) {
    EndInstaller(job);
    return kUpdateClosed;
  }
  CommitUpdate(job);
  return kUpdateInstalled;
}

int RunUpdateSteps(UpdateJob& job) {
  for (;;) {
    try {
      return RunAttempt(job);
    } catch (const Autoupdt::Exception& error) {
      EndSession(job);
      EndInstaller(job);
      DeleteFileW(GetPackageFile().c_str());
      DeleteTree(GetUpdateFolder());
      DeleteTree(GetBackupFolder());
      ShowText(job, kTextCheckFailed);
      LPCWSTR text = Text(error.messageId);
      LPCWSTR caption = Text(kTextCouldNotUpdate);
      if (text != nullptr && caption != nullptr) {
        MessageBoxW(job.dialog, text, caption, error.kind == kUpdateStop ? MB_ICONEXCLAMATION : MB_ICONSTOP);
      }
      if (error.kind == kUpdateFailed) return kUpdateRunFailed;
      if (error.kind == kUpdateStop) return kUpdateClosed;
      job.Clear(kJobUpdatePressed);
      EnableUpdateKey(job, true);
    }
  }
}

}  // namespace

bool WaitWithMessages(UpdateJob& job, HANDLE handle) {
  // The download and the installer work away from the UI thread's messages.
  platform::BusyScope busy;
  const WaitEnd end = PumpUntilSignalled(handle, job.dialog, [&job](const MSG*) { return job.Has(kJobCancelled); });
  if (end == WaitEnd::kFailed) Raise(kUpdateRetry, kTextInternalError);
  return end == WaitEnd::kSignalled;
}

void ForgetInstalledUpdate() { g_installedThisRun = false; }

int RunUpdateDialog(UpdateJob& job, HWND owner, UINT firstTextId) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(kDialogTemplate), owner, DialogProcedure,
                                   reinterpret_cast<LPARAM>(&job));
  if (dialog == nullptr) return kUpdateRunFailed;
  ShowWindow(dialog, SW_SHOW);
  ShowText(job, firstTextId);
  const int result = RunUpdateSteps(job);
  DestroyWindow(dialog);
  job.dialog = nullptr;
  job.bar = nullptr;
  if (result == kUpdateInstalled) {
    MessageBoxW(owner, Text(kTextRestartToInstall), Text(kTextOnlineUpdate), MB_ICONINFORMATION);
  }
  return result;
}

int RunOnlineUpdate(HINSTANCE, HWND owner, const std::string& address, WideStringView version) {
  if (g_installedThisRun) {
    MessageBoxW(owner, Text(kTextAlreadyInstalled), Text(kTextCouldNotUpdate), MB_ICONSTOP);
    return kUpdateClosed;
  }
  g_installedThisRun = true;
  UpdateJob job;
  job.session.address = address;
  job.session.version = WideString(version);
  if (owner != nullptr) EnableWindow(owner, FALSE);
  const int result = RunUpdateDialog(job, owner, kTextPressUpdate);
  DeleteFileW(GetPackageFile().c_str());
  DeleteTree(GetUpdateFolder());
  if (result != kUpdateInstalled) {
    DeleteTree(GetBackupFolder());
    g_installedThisRun = false;
  }
  if (owner != nullptr) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
  return result;
}
