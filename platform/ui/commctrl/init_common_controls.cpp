// The common controls are built-in classes: initialising them only makes sure
// the built-in table is registered.
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/system_classes.h"

void InitCommonControls() { platform::RegisterSystemClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  platform::RegisterSystemClasses();
  return TRUE;
}
