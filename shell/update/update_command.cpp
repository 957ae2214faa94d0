#include "shell/update/update_command.h"

#include "engine/settings/settings_store.h"
#include "platform/sys/clock.h"
#include "shell/startup/update_schedule.h"
#include "shell/startup/version.h"
#include "shell/update/update_dialog.h"

void RunOnlineUpdateCommand(HWND owner, RegistryStore& registry) {
  const std::string address = SettingsStore::Instance().GetString(kSettingUpdateAddress);
  if (RunOnlineUpdate(nullptr, owner, address, GetVersionText()) != kUpdateInstalled) return;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  UpdateSchedule(registry).StoreDate(CalendarDate{now.wYear, now.wMonth, now.wDay});
}
