// The main frame's Options commands: the General, Network and Appearance
// settings dialogs, and what follows when the user confirms them.
#include "base/text/text_conversion.h"
#include "loading/settings/settings_store.h"
#include "platform/ui/dialogs/dialogs.h"
#include "render/window_view.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/settings_persistence.h"
#include "shell/settings/unsaved_message.h"
#include "shell/settings_dialogs/appearance_settings_dialog.h"
#include "shell/settings_dialogs/general_settings_dialog.h"
#include "shell/settings_dialogs/network_settings_dialog.h"

namespace {

// The WTP timers A, R and W (seconds) once the General settings are
// confirmed: a silent gateway is asked again every 60.2 s.
constexpr std::uint32_t kConfirmedTimeouts[] = {10, 60, 300};

}  // namespace

void MainFrame::OnGeneralSettings(HWND owner) {
  GeneralSettingsDialog dialog({[this] { return Host().GetCurrentUrl(); }, [this] { ClearCookies(); },
                                [this] { return ClearHistory(); }});
  if (dialog.Run(owner) != IDOK) return;
  BrowserHost& host = Host();
  host.ApplySettings();
  host.SetTimeouts(kConfirmedTimeouts[0], kConfirmedTimeouts[1], kConfirmedTimeouts[2]);
  SaveConfirmedSettings("the General settings");
}

void MainFrame::OnNetworkSettings(HWND owner) {
  const WideString before = WideSetting(kSettingConnection);
  NetworkSettingsDialog dialog(m_destinations, m_registry);
  if (dialog.Run(owner) != IDOK) return;
  BrowserHost& host = Host();
  if (WideSetting(kSettingConnection) != before) {
    host.Stop();
    m_connection.Release();
  }
  host.ApplySettings();
  SaveConfirmedSettings("the Network settings");
}

void MainFrame::OnAppearanceSettings(HWND owner) {
  WindowView* view = Host().GetView();
  AppearanceSettingsDialog dialog(view != nullptr ? view->GetMemoryDC() : nullptr);
  if (dialog.Run(owner) != IDOK) return;
  Host().ApplySettings();
  BuildUserStyleSheet();
  SaveConfirmedSettings("the Appearance settings");
}

void MainFrame::SaveConfirmedSettings(const char* unsaved) {
  // They apply to this run whatever the disk took; the user learns they were not kept.
  if (!SaveAllSettings(m_registry, unsaved)) ShowUnsaved(m_window, kSettingsUnsavedText);
}
