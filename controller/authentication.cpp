// A page answered 401: ask for credentials and send the request again.
#include "base/text/text_conversion.h"
#include "controller/auth_dialog.h"
#include "controller/browser_controller.h"
#include "platform/ui/dialogs/dialogs.h"

void BrowserController::OnAuthenticationRequired() {
  AuthDialog dialog;
  if (dialog.DoModal(GetActiveWindow()) == IDOK) {
    LockedPageRequest& current = m_loader->Current();
    current.SetUserName(WideToNarrow(dialog.UserName(), 0).c_str());
    current.SetPassword(WideToNarrow(dialog.Password(), 0).c_str());
    // A full copy, so that a POST is sent again with its body.
    PageRequest request;
    request = current;
    if (m_loader->StartNavigation(request, true)) return;
  }
  OnLoadEnded(false);
}
