#include "shell/update/update_wait.h"

#include "platform/sys/threads.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"

bool NeverStop(const MSG*) { return false; }

WaitEnd PumpUntilSignalled(HANDLE handle, HWND dialog, const WaitStop& stop) {
  if (stop(nullptr)) return WaitEnd::kStopped;
  for (;;) {
    const DWORD polled = WaitForSingleObject(handle, 0);
    if (polled == WAIT_OBJECT_0) return WaitEnd::kSignalled;
    if (polled != WAIT_TIMEOUT) return WaitEnd::kFailed;
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return WaitEnd::kQuit;
      }
      if (dialog == nullptr || !IsDialogMessageW(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (stop(&message)) return WaitEnd::kStopped;
      continue;
    }
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, 0);
    if (woken == WAIT_OBJECT_0) return WaitEnd::kSignalled;
    if (woken != WAIT_OBJECT_0 + 1) return WaitEnd::kFailed;
  }
}
