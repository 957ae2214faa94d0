/*
 * Runs the general settings as a modal dialog whose values pass through member fields between the
 * settings store and the controls. Load copies the store into the members and then into the
 * controls; Save goes the other way, and the store is written only there. In between, OnCommand
 * keeps the home page and the two check box members in step with the controls, while the number
 * fields are read back only by Save. The clearing commands act at once and do not touch the
 * members.
 */
#include "shell/settings_dialogs/general_settings_dialog.h"

#include <utility>

#include "loading/fetching/cache/disk_cache.h"
#include "loading/settings/settings_store.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/edit/edit.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/windows.h"
#include "shell/dialogs/resource_text.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/settings_persistence.h"

INT_PTR GeneralSettingsDialog::Run(HWND owner) {
  const INT_PTR result = RunSettingsDialog(SettingsDialogKind::General, owner, *this);
  // The window is gone by now; with a null handle Save would use the members as they are instead
  // of reading controls.
  m_dialog = nullptr;
  return result;
}

INT_PTR GeneralSettingsDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
      if (lParam == 0) return FALSE;
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      // Only this notification carries the NMUPDOWN that OnNotify casts the header to, so others
      // must stop here.
      if (header.code != UDN_DELTAPOS) return FALSE;
      // A dialog procedure's own return value only says that the message was handled; the spinner
      // gets its answer through this slot, so it is set before returning TRUE.
      SetWindowLongPtrW(m_dialog, DWLP_MSGRESULT, OnNotify(header));
      return TRUE;
    }
    case WM_HOTKEY:
      return PassBackKeyToFocus(wParam, lParam);
    default:
      return FALSE;
  }
}

bool GeneralSettingsDialog::OnInitDialog(HWND dialog) {
  m_dialog = dialog;
  if (!InitSettingsDialog(dialog)) return false;
  // What the settings loader reads back is all the field takes.
  SendDlgItemMessageW(dialog, kHomePageId, EM_LIMITTEXT, kSettingTextLimit, 0);
  // These pairs must match the cases in OnNotify, which finds the number field from the spinner's
  // id.
  for (auto [spinner, field] : {std::pair{kCacheDaysSpinnerId, kCacheDaysId}, std::pair{kCacheSizeSpinnerId, kCacheSizeId},
                                std::pair{kUpdateDaysSpinnerId, kUpdateDaysId}}) {
    SendDlgItemMessageW(dialog, spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, field)), 0);
  }
  Load();
  return true;
}

void GeneralSettingsDialog::Load() {
  const SettingsStore& settings = SettingsStore::Instance();
  m_homePage = WideSetting(kSettingHomePageHttp);
  m_cacheEnabled = settings.GetBool(kSettingCacheEnabled) ? 1 : 0;
  m_cacheDays = settings.GetInt(kSettingCacheExpireDays);
  m_cacheSizeKb = settings.GetInt(kSettingCacheSizeKb);
  const int period = settings.GetInt(kSettingUpdatePeriodDays);
  // One stored number holds both the switch and the period: 0 gives a cleared box with 7 days
  // shown, 14 gives a ticked box with 14.
  m_updateEnabled = period < 1 ? 0 : 1;
  m_updateDays = period < 1 ? kDefaultUpdateDays : period;

  WriteTextField(m_dialog, kHomePageId, m_homePage);
  WriteCheckField(m_dialog, kCacheEnabledId, m_cacheEnabled);
  WriteNumberField(m_dialog, kCacheDaysId, m_cacheDays);
  WriteNumberField(m_dialog, kCacheSizeId, m_cacheSizeKb);
  WriteCheckField(m_dialog, kUpdateEnabledId, m_updateEnabled);
  WriteNumberField(m_dialog, kUpdateDaysId, m_updateDays);
  EnableCacheFields();
  EnableUpdateFields();
}

// Goes by the member, not the check box, so callers refresh the member first. The clear button is
// tied to the switch as well.
void GeneralSettingsDialog::EnableCacheFields() {
  EnableControls(m_dialog, {kCacheDaysId, kCacheDaysSpinnerId, kCacheSizeId, kCacheSizeSpinnerId, kClearCacheId},
                 m_cacheEnabled != 0);
}

void GeneralSettingsDialog::EnableUpdateFields() {
  EnableControls(m_dialog, {kUpdateDaysId, kUpdateDaysSpinnerId}, m_updateEnabled != 0);
}

template <typename Step>
void GeneralSettingsDialog::WithWaitCursor(Step step) {
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  step();
  SetCursor(previous);
}

bool GeneralSettingsDialog::OnCommand(int id) {
  switch (id) {
    case IDOK:
      // When a field fails to read, the dialog stays open and nothing has been stored.
      if (Save()) EndDialog(m_dialog, IDOK);
      return true;
    case IDCANCEL:
      EndDialog(m_dialog, IDCANCEL);
      return true;
    case kUseDefaultId: {
      m_homePage = ResourceText(kDefaultHomePageText);
      WriteTextField(m_dialog, kHomePageId, m_homePage);
      return true;
    }
    case kUseCurrentId:
      // Without a callback the address is empty, and the field is emptied with it.
      m_homePage = m_services.currentUrl ? m_services.currentUrl() : WideString();
      WriteTextField(m_dialog, kHomePageId, m_homePage);
      return true;
    case kCacheEnabledId:
      m_cacheEnabled = ReadCheckField(m_dialog, kCacheEnabledId);
      EnableCacheFields();
      return true;
    case kUpdateEnabledId:
      m_updateEnabled = ReadCheckField(m_dialog, kUpdateEnabledId);
      EnableUpdateFields();
      return true;
    case kClearCacheId:
      WithWaitCursor([] { DiskCache::Instance().Clear(); });
      return true;
    case kClearCookiesId:
      WithWaitCursor([&] {
        // Calling an empty std::function would throw, so a service that was not supplied is
        // skipped.
        if (m_services.clearCookies) m_services.clearCookies();
      });
      return true;
    case kClearHistoryId:
      WithWaitCursor([&] {
        if (m_services.clearHistory) m_services.clearHistory();
      });
      return true;
    default:
      return false;
  }
}

LRESULT GeneralSettingsDialog::OnNotify(const NMHDR& header) {
  const auto& step = reinterpret_cast<const NMUPDOWN&>(header);
  switch (header.idFrom) {
    case kCacheDaysSpinnerId:
      return OnSpinnerStep(m_dialog, step, kCacheDaysId, kCacheDaysRange);
    case kCacheSizeSpinnerId:
      return OnSpinnerStep(m_dialog, step, kCacheSizeId, kCacheSizeRange);
    case kUpdateDaysSpinnerId:
      return OnSpinnerStep(m_dialog, step, kUpdateDaysId, kUpdateDaysRange);
    default:
      return 0;
  }
}

// Reads all the controls before the first write, so a number that fails leaves the store
// untouched, though members read before it keep their new values. The number fields are read even
// when their check box is off.
bool GeneralSettingsDialog::Save() {
  if (m_dialog != nullptr) {
    m_homePage = ReadTextField(m_dialog, kHomePageId);
    m_cacheEnabled = ReadCheckField(m_dialog, kCacheEnabledId);
    if (!ReadNumberField(m_dialog, kCacheDaysId, kCacheDaysRange, m_cacheDays)) return false;
    if (!ReadNumberField(m_dialog, kCacheSizeId, kCacheSizeRange, m_cacheSizeKb)) return false;
    m_updateEnabled = ReadCheckField(m_dialog, kUpdateEnabledId);
    if (!ReadNumberField(m_dialog, kUpdateDaysId, kUpdateDaysRange, m_updateDays)) return false;
  }
  SettingsStore& settings = SettingsStore::Instance();
  // Both addresses get the same text, while Load reads only the HTTP one; OK therefore replaces a
  // WAP address that differed.
  SetWideSetting(kSettingHomePageHttp, m_homePage);
  SetWideSetting(kSettingHomePageWap, m_homePage);
  settings.SetBool(kSettingCacheEnabled, m_cacheEnabled == 1);
  settings.SetInt(kSettingCacheExpireDays, m_cacheDays);
  settings.SetInt(kSettingCacheSizeKb, m_cacheSizeKb);
  // The counterpart of the test in Load: switching off stores 0 and drops the period, so 30 days
  // with the box cleared comes back as the default 7.
  settings.SetInt(kSettingUpdatePeriodDays, m_updateEnabled != 0 ? m_updateDays : 0);
  return true;
}
