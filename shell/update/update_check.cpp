#include "shell/update/update_check.h"

#include "platform/sys/busy.h"
#include "shell/update/update_session.h"
#include "shell/update/update_wait.h"

int UpdateCheckAtStart(HINSTANCE, HWND, const std::string& address, WideStringView version) {
  if (address.empty()) return kNoUpdate;
  UpdateSession session;
  session.address = address;
  session.version = WideString(version);
  if (OpenUpdateSession(session, UpdateQuery::kCheck) && UpdateRequestCheck(session, address)) {
    // The exchange runs on the stack's threads while this one waits.
    platform::BusyScope busy;
    bool replied = false;
    do {
      replied = PumpUntilSignalled(session.event, nullptr, NeverStop) == WaitEnd::kSignalled;
    } while (replied && FollowUpdateRedirect(session));
    if (!replied) session.check.result = kUpdateCheckError;
  }
  CloseUpdateSession(session);
  return session.check.result;
}
