// The program's one top-level window: a frame with the soft-key bar (left
// key "Favorites", "Stop" while a page loads, "Back" when the history
// allows; right key "Menu") whose client area is the browser view window.
// It owns the view window (and with it the engine), the progress
// animation, the Enter Location dialog with the typed addresses, the find
// bar and the data connection; it turns commands into engine calls and
// dialogs, drains the host's events (0x8011), answers the loader's
// questions passed on by the view (0x8012), opens addresses handed over by
// a second start (WM_COPYDATA), loads the settings when it is created and
// saves the session's files when it is destroyed.
#pragma once

#include <memory>

#include "platform/ui/ui_types.h"
#include "shell/connection/connection_link.h"
#include "shell/dialogs/find_bar.h"
#include "shell/dialogs/location_dialog.h"
#include "shell/favourites/favorite_list.h"
#include "shell/frame/browser_view_window.h"
#include "shell/frame/progress_view.h"

class DownloadQuery;
class LoaderQuery;
class RegistryStore;

// Opens the zero-terminated wide address in wParam (inside this process).
constexpr UINT kMessageOpenUrl = 0x80D4;
// Opens the find bar.
constexpr UINT kMessageOpenFind = 0x8014;
// The WM_COPYDATA tag of a command line handed over by a second start.
constexpr ULONG_PTR kCommandLineTag = 32980;

// Menu and soft-key commands.
enum MainCommand : int {
  kCommandHome = 14001,
  kCommandGeneralSettings = 14002,
  kCommandNetworkSettings = 14003,
  kCommandAppearanceSettings = 14004,
  kCommandFavorites = 14005,
  kCommandReload = 14006,
  kCommandEnterLocation = 14007,
  kCommandOpenFile = 14008,
  kCommandPageSource = 14009,
  kCommandExit = 14010,
  kCommandAbout = 14011,
  kCommandStop = 14013,
  kCommandBack = 14014,
  kCommandOnlineUpdate = 14020,
  kCommandFindText = 14035,
};

// The built-in pages (resource strings).
constexpr UINT kStartPage = 42;
constexpr UINT kConnectingPage = 43;
constexpr UINT kCannotConnectPage = 46;

class MainFrame {
 public:
  static constexpr const char16_t* kClassName = u"6BEDDA3F-21C3-4426-9B8C-049342A79DF9";

  // Builds the objects (the engine among them); no window yet.
  explicit MainFrame(RegistryStore& registry);
  ~MainFrame();
  MainFrame(const MainFrame&) = delete;
  MainFrame& operator=(const MainFrame&) = delete;

  // The frame window; null when it cannot be made.
  HWND Create();
  HWND Window() const { return m_window; }
  BrowserViewWindow& View() { return m_view; }
  BrowserHost& Host() { return m_view.Host(); }
  LocationDialog& Location() { return m_location; }
  ProgressView& Progress() { return m_progress; }
  ConnectionHandle& Connection() { return m_connection; }
  FavoriteList& Favorites() { return m_favorites; }
  FindBar* GetFindBar() { return m_findBar.get(); }
  HWND SoftKeyBar() const { return m_bar; }
  // The right soft key's menu.
  HMENU Menu() const { return m_menu; }

  // Opens the start URL once after the frame came up: the address given on
  // the command line when there is one, the home page otherwise.
  void OpenStartPage(const WideString* startUrl);

  // The user style sheet from the appearance settings, applied to the view.
  void BuildUserStyleSheet();

  // Forgets where the user has been: the visited links and their list on
  // disk, the typed addresses, and the back/forward list but for the page
  // shown. Always true.
  bool ClearHistory();
  // Empties the cookie jar and its list on disk.
  void ClearCookies();

  // Sets `event` whenever a data connection has been granted.
  void SetConnectionEvent(HANDLE event) { m_connectionEvent = event; }

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCreate();
  void Initialize();
  void OnDestroy();
  void OnEngineEvents();
  void OnViewRequest(LoaderQuery& query);
  // Saves pictures, audio, video and DRM messages, and what the loader
  // will not show, as files; the browser then does not show them.
  void OnDownloadQuery(DownloadQuery& query);
  void OnCopyData(const COPYDATASTRUCT& data);
  void OnCommand(int command, HWND owner);
  // The settings dialogs over `owner` (none for a menu command); what
  // they set is applied and saved when they end with OK.
  void OnGeneralSettings(HWND owner);
  void OnNetworkSettings(HWND owner);
  void OnAppearanceSettings(HWND owner);
  // Saves the settings a dialog's OK confirmed; when they do not reach the
  // registry a message says so (and the error output, naming `unsaved`).
  void SaveConfirmedSettings(const char* unsaved);
  void OnHome();
  void OnEnterLocation();
  void OnOpenFile();
  void OnFavorites();
  void OnPageDone();
  // One of the built-in pages (kStartPage, kConnectingPage, kCannotConnectPage).
  void ShowBuiltInPage(UINT stringId);
  // The page that says a connection is being opened stands only while a
  // page may come: once nothing is loading or asked for and no other page
  // has been shown, the start page, shown when there is nothing to open,
  // takes its place (the start address left the browser, say).
  void EndConnectingPage();
  void OnRequestStarted();
  void ShowStopKey();
  // The left key, Go > Stop and the progress animation as the host's
  // loading state has them: Stop while a page's request or Connect is
  // pending, else Back or Favorites.
  void ShowLoadingState();
  void OnFind();
  void OnFindNext();
  void CloseFind();
  void Relayout(bool focusView);
  void SetLeftSoftKey(int command, UINT stringId);
  // The left soft key "Back" when the history allows, else "Favorites".
  void UpdateBackKey();
  // The home page of the network mode: the WAP one through a gateway (mode 3 on).
  static const char* HomePage();
  // A data directory file: the directory, a backslash and the name.
  WideString DataFile(const char16_t* name) const;

  RegistryStore& m_registry;
  HWND m_window = nullptr;
  DestinationList m_destinations;
  ConnectionHandle m_connection;
  ProgressView m_progress;
  LocationDialog m_location;
  FavoriteList m_favorites{m_registry};
  bool m_firstSearch = true;
  std::unique_ptr<FindBar> m_findBar;
  BrowserViewWindow m_view;
  HWND m_bar = nullptr;
  HMENU m_menu = nullptr;
  HANDLE m_connectionEvent = nullptr;
  bool m_startPagePending = true;
  // The built-in page last shown (0 before the first), and the documents
  // made ready since, its own among them.
  UINT m_builtInPage = 0;
  unsigned m_documentsSinceBuiltIn = 0;
};
