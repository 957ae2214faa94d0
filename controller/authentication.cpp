// A page answered 401: ask for credentials and send the request again.
#include "base/text/text_conversion.h"
#include "controller/auth_dialog.h"
#include "controller/browser_controller.h"
#include "platform/ui/dialogs/dialogs.h"

void BrowserController::OnAuthenticationRequired() {
  AuthDialog dialog;
  // What is asked for while the dialog is open waits (OpenUrl), so the
  // current request is still the one that asked for the credentials.
  m_authenticating = true;
  const INT_PTR answer = dialog.DoModal(GetActiveWindow());
  m_authenticating = false;
  if (answer == IDOK) {
    LockedPageRequest& current = m_loader->Current();
    current.SetUserName(WideToNarrow(dialog.UserName(), 0).c_str());
    current.SetPassword(WideToNarrow(dialog.Password(), 0).c_str());
    // A full copy, so that a POST is sent again with its body.
    PageRequest request;
    request = current;
    if (m_loader->StartNavigation(request, true)) {
      if (m_waitingPage) m_retry = current.Assigned();
      return;
    }
  } else {
    // The page shown stays, and with it its request, which relative
    // addresses are resolved against.
    m_loader->RestoreRequest();
  }
  OnLoadEnded(false);
  OpenWaitingPage();
}
