#include "shell/update/update_command.h"

#include "base/text/resource_string.h"
#include "loading/settings/settings_store.h"
#include "platform/sys/clock.h"
#include "platform/ui/dialogs/dialogs.h"
#include "shell/startup/update_schedule.h"
#include "shell/startup/version.h"
#include "shell/update/update_dialog.h"

void RunOnlineUpdateCommand(HWND owner, RegistryStore& registry) {
  const std::string address = SettingsStore::Instance().GetString(kSettingUpdateAddress);
  // Without a server the dialog could only fail at Update: say why at once.
  if (address.empty()) {
    MessageBoxW(owner, LoadResourceString(kTextNoUpdateServer), LoadResourceString(kTextOnlineUpdate),
                MB_ICONINFORMATION);
    return;
  }
  if (RunOnlineUpdate(nullptr, owner, address, GetVersionText()) != kUpdateInstalled) return;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  UpdateSchedule(registry).StoreDate(CalendarDate{now.wYear, now.wMonth, now.wDay});
}
