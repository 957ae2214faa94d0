// "General Settings": the home page, the file cache (on or off, expiry in
// days, size in kilobytes) with buttons that clear the cache, the cookies
// and the history at once, and the scheduled online-update check (on or
// off, period in days). It reads the settings store when it opens and
// writes it only on OK; the clear buttons are not undone by Cancel.
#pragma once

#include <functional>

#include "platform/sys/wide_string.h"
#include "platform/ui/commctrl/commctrl.h"
#include "platform/ui/ui_types.h"
#include "shell/settings_dialogs/settings_dialog_frame.h"

class GeneralSettingsDialog {
 public:
  static constexpr int kHomePageId = 13011;
  static constexpr int kUseDefaultId = 13012;
  static constexpr int kUseCurrentId = 13013;
  static constexpr int kCacheEnabledId = 13014;
  static constexpr int kCacheDaysId = 13015;
  static constexpr int kCacheDaysSpinnerId = 13016;
  static constexpr int kCacheSizeId = 13017;
  static constexpr int kCacheSizeSpinnerId = 13018;
  static constexpr int kClearCacheId = 13019;
  static constexpr int kClearHistoryId = 13020;
  static constexpr int kClearCookiesId = 13021;
  static constexpr int kUpdateEnabledId = 13087;
  static constexpr int kUpdateDaysId = 13088;
  static constexpr int kUpdateDaysSpinnerId = 13089;

  static constexpr FieldRange kCacheDaysRange{0, 90};
  static constexpr FieldRange kCacheSizeRange{0, 1024};
  static constexpr FieldRange kUpdateDaysRange{1, 999};
  // The period shown while the update check is off.
  static constexpr int kDefaultUpdateDays = 7;
  // The string of the default home page address.
  static constexpr UINT kDefaultHomePageText = 37;

  // What the dialog asks of the browser: the address of the page shown,
  // and the clearing of the cookies and of the history, each on memory
  // and on disk at once.
  struct Services {
    std::function<WideString()> currentUrl;
    std::function<void()> clearCookies;
    std::function<bool()> clearHistory;
  };

  explicit GeneralSettingsDialog(Services services) : m_services(std::move(services)) {}
  GeneralSettingsDialog(const GeneralSettingsDialog&) = delete;
  GeneralSettingsDialog& operator=(const GeneralSettingsDialog&) = delete;

  // Modal over the owner: 1 (OK, the store holds the fields) or 2 (Cancel).
  INT_PTR Run(HWND owner);

 private:
  template <typename Dialog>
  friend INT_PTR SettingsDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnInitDialog(HWND dialog);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(int id);
  LRESULT OnNotify(const NMHDR& header);
  void Load();
  void EnableCacheFields();
  void EnableUpdateFields();
  // Reads every field, stopping at the first that fails; then the store.
  bool Save();
  // Runs a clearing step with the wait cursor up.
  template <typename Step>
  void WithWaitCursor(Step step);

  Services m_services;
  HWND m_dialog = nullptr;
  WideString m_homePage;
  int m_cacheEnabled = 0;
  int m_cacheDays = 0;
  int m_cacheSizeKb = 0;
  int m_updateEnabled = 0;
  int m_updateDays = kDefaultUpdateDays;
};
