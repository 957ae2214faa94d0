#include "shell/frame/main_frame.h"

#include "base/text/text_conversion.h"
#include "loading/events/event_queue.h"
#include "loading/fetching/cache/disk_cache.h"
#include "loading/fetching/cookies/cookie_jar.h"
#include "loading/fetching/visited/visited_store.h"
#include "loading/page_loader/loader_query.h"
#include "loading/page_loader/status_info.h"
#include "loading/settings/settings_store.h"
#include "platform/sys/threads.h"
#include "platform/ui/shellbar/menu_bar.h"
#include "platform/ui/shellbar/menus.h"
#include "platform/ui/windows.h"
#include "render/window_view.h"
#include "shell/dialogs/resource_text.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/settings_persistence.h"
#include "shell/settings/user_style_sheet.h"
#include "shell/startup/command_line.h"

namespace {

constexpr UINT kSoftKeyBar = 10010;
constexpr WPARAM kSizeMinimized = 1;
constexpr UINT kCaptionText = 34;
constexpr UINT kMenuText = 27;
constexpr UINT kStopText = 30;
constexpr UINT kFavoritesText = 32;
constexpr UINT kBackText = 45;

// The WTP timers A, R and W (seconds) a connection-oriented gateway's
// session starts with: a silent gateway is asked again every 10.2 s.
constexpr std::uint32_t kStartTimeouts[] = {3, 10, 60};

// The keys the page answers, wherever the focus is in the frame: Enter, the
// page keys and the arrows (one run from Page Up to Down) and the digits,
// its access keys.
bool IsPageKey(WPARAM key) {
  return key == VK_RETURN || (key >= VK_PRIOR && key <= VK_DOWN) || (key >= '0' && key <= '9');
}

constexpr const char16_t* kCookieFile = u"Cookies.lst";
constexpr const char16_t* kHistoryFile = u"History.lst";

}  // namespace

MainFrame::MainFrame(RegistryStore& registry) : m_registry(registry) {}

MainFrame::~MainFrame() {
  if (m_window != nullptr && IsWindow(m_window)) DestroyWindow(m_window);
}

HWND MainFrame::Create() {
  if (!EnsureWindowClass(kClassName, WindowProc)) return nullptr;
  const HWND window = CreateWindowExW(0, kClassName, u"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, nullptr, nullptr, nullptr, this);
  return window;
}

LRESULT MainFrame::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<MainFrame*>(create->lpCreateParams);
    self->m_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT MainFrame::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_DESTROY:
      OnDestroy();
      SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
      m_window = nullptr;
      PostQuitMessage(1);
      return 0;
    case WM_ACTIVATE:
      // Only when the frame comes to the front: taking the focus back while
      // a message box activates would pull the frame forward again, endlessly.
      if (m_findBar != nullptr && LOWORD(wParam) != WA_INACTIVE) SetFocus(m_findBar->Window());
      return 0;
    case WM_KEYDOWN:
      if (IsPageKey(wParam)) {
        m_view.OnKeyDown(static_cast<UINT>(wParam));
        return 0;
      }
      break;
    case kMessageEngineEvents:
      OnEngineEvents();
      return 0;
    case kMessageViewRequest:
      if (wParam != 0) OnViewRequest(*reinterpret_cast<LoaderQuery*>(wParam));
      return 0;
    case WM_COPYDATA:
      if (lParam != 0) OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return 1;
    case kMessageOpenUrl:
      if (wParam != 0) Host().OpenUrl(WideString(reinterpret_cast<const char16_t*>(wParam)), false, 0);
      return 0;
    case kMessageOpenFind:
      OnFind();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_HOTKEY:
      if (IsBackHotKey(lParam)) SHSendBackToFocusWindow(message, wParam, lParam);
      return 0;
    case WM_SIZE:
      if (wParam != kSizeMinimized && m_view.Window() != nullptr)
        SetWindowPos(m_view.Window(), nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOMOVE);
      return 0;
    case WM_SETFOCUS:
      if (m_view.Window() != nullptr) SetFocus(m_view.Window());
      return 0;
    case WM_ERASEBKGND:
      if (m_view.Window() != nullptr) return 1;
      break;
    default:
      break;
  }
  return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT MainFrame::OnCreate() {
  m_startPagePending = true;
  const WideString caption = ResourceText(kCaptionText);
  SetWindowTextW(m_window, caption.c_str());
  if (!CreateSoftKeyBar(m_window, kSoftKeyBar, m_bar, &m_menu)) {
    PostQuitMessage(1);
    return -1;
  }
  const RECT area = GetWorkArea();
  MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
  SetLeftSoftKey(kCommandFavorites, kFavoritesText);
  SetSoftKey(m_bar, static_cast<int>(reinterpret_cast<UINT_PTR>(m_menu)), kMenuText, 1);

  RECT frame{};
  GetWindowRect(m_window, &frame);
  frame.right -= GetSystemMetrics(SM_CXVSCROLL);
  m_progress.Create(m_window, frame.right - ProgressView::kFrameSize, frame.top);

  RECT client{};
  GetClientRect(m_window, &client);
  if (m_view.Create(m_window, client) == nullptr) return -1;
  Initialize();

  return 0;
}

void MainFrame::Initialize() {
  EnumerateDestinations(m_destinations);
  LoadRegistrySettings(m_registry, m_destinations);
  BuildUserStyleSheet();
  StartRequestedStackLog(m_registry);
  m_favorites.Load();
  m_location.LoadTypedAddresses(m_registry);

  BrowserHost& host = Host();
  // The settings open the gateway's handle, on which the timers are set.
  host.ApplySettings();
  host.SetTimeouts(kStartTimeouts[0], kStartTimeouts[1], kStartTimeouts[2]);
  DiskCache::Instance().SetDirectory(NarrowToWide(SettingsStore::Instance().GetString(kSettingCachePath), 0));
  CookieJar::Instance().Load(DataFile(kCookieFile));
  if (VisitedStore* visited = host.GetVisitedStore()) visited->Load(DataFile(kHistoryFile));
}

void MainFrame::OpenStartPage(const WideString* startUrl) {
  if (!m_startPagePending || m_window == nullptr) return;
  m_startPagePending = false;
  const bool hasStartUrl = startUrl != nullptr && !startUrl->empty();
  // What shows while the first page comes: the start page itself when
  // there is nothing to open, otherwise the page that says a connection
  // is being opened.
  ShowBuiltInPage(hasStartUrl || *HomePage() != '\0' ? kConnectingPage : kStartPage);
  m_view.InvalidateAll();
  UpdateWindow(m_view.Window());
  if (hasStartUrl) {
    PostMessageW(m_window, kMessageOpenUrl, reinterpret_cast<WPARAM>(startUrl->c_str()), 0);
  } else {
    PostMessageW(m_window, WM_COMMAND, kCommandHome, 0);
  }
}

void MainFrame::BuildUserStyleSheet() {
  WindowView* view = Host().GetView();
  if (view == nullptr) return;
  view->SetUserStyleSheet(FormatUserStyleSheet(SettingsStore::Instance()));
  view->BuildRenderTree(true);
  view->Relayout();
}

const char* MainFrame::HomePage() {
  const SettingsStore& settings = SettingsStore::Instance();
  return settings.GetString(settings.GetInt(kSettingNetMode) > 2 ? kSettingHomePageWap : kSettingHomePageHttp);
}

WideString MainFrame::DataFile(const char16_t* name) const {
  WideString path = NarrowToWide(SettingsStore::Instance().GetString(kSettingCachePath), 0);
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  return path + name;
}

void MainFrame::OnDestroy() {
  m_location.SaveTypedAddresses(m_registry);
  if (m_findBar != nullptr) {
    DestroyWindow(m_findBar->Window());
    m_findBar.reset();
  }
  DiskCache::Instance().Flush();
  CookieJar::Instance().Save(DataFile(kCookieFile));
  if (VisitedStore* visited = Host().GetVisitedStore()) visited->Save(DataFile(kHistoryFile));
  m_favorites.Free();
}

bool MainFrame::ClearHistory() {
  BrowserHost& host = Host();
  if (VisitedStore* visited = host.GetVisitedStore()) {
    visited->Clear();
    // The save at the end says whether the emptied list was lost.
    visited->Save(DataFile(kHistoryFile), StoreList::Unsaved::kLeftToALaterSave);
  }
  m_location.ClearTypedAddresses();
  m_location.SaveTypedAddresses(m_registry);
  host.GetPageLoader().History().ClearExceptCurrent();
  ShowLoadingState();
  return true;
}

void MainFrame::ClearCookies() {
  CookieJar::Instance().Clear();
  CookieJar::Instance().Save(DataFile(kCookieFile), StoreList::Unsaved::kLeftToALaterSave);
}

void MainFrame::OnEngineEvents() {
  EventQueue& queue = Host().GetEventQueue();
  while (std::unique_ptr<LoaderEvent> event = queue.Pop()) {
    switch (event->Code()) {
      case kHostParsed:
        ++m_documentsSinceBuiltIn;
        break;
      case kHostPageDone:
        OnPageDone();
        break;
      case kHostRequestStarted: {
        auto* object = dynamic_cast<ObjectEvent*>(event.get());
        std::unique_ptr<ResponseInfo> info = object != nullptr ? object->Take<ResponseInfo>() : nullptr;
        if (info == nullptr || !info->IsSubResource()) OnRequestStarted();
        break;
      }
      case kHostScriptStarted:
        // A running script is stopped as a load is, whatever brought it.
        CloseFind();
        ShowStopKey();
        break;
      case kHostConnectFailed: {
        ShowLoadingState();
        auto* object = dynamic_cast<ObjectEvent*>(event.get());
        std::unique_ptr<StatusInfo> status = object != nullptr ? object->Take<StatusInfo>() : nullptr;
        if (status == nullptr || *status->First() == '\0') {
          ShowBuiltInPage(kCannotConnectPage);
          InvalidateRect(m_view.Window(), nullptr, TRUE);
          UpdateWindow(m_view.Window());
        }
        break;
      }
      default:
        break;
    }
  }
  EndConnectingPage();
}

void MainFrame::ShowBuiltInPage(UINT stringId) {
  m_builtInPage = stringId;
  m_documentsSinceBuiltIn = 0;
  Host().ShowResourcePage(stringId);
}

void MainFrame::EndConnectingPage() {
  // Once every event so far is handled, the documents made ready among
  // them counted (the connecting page's own comes first). A page asked for
  // is the loader's request, which a load that ends without a page (a
  // script that goes nowhere, an answer saved as a file) gives back to the
  // page shown; a page that comes without a request of its own (the error
  // page of an address that cannot be read) waits in the loader's queue.
  BrowserHost& host = Host();
  if (m_builtInPage != kConnectingPage || m_documentsSinceBuiltIn > 1 || host.IsPageLoading() ||
      !host.GetCurrentUrl().empty() || !host.GetPageLoader().Events().Empty()) {
    return;
  }
  ShowBuiltInPage(kStartPage);
}

void MainFrame::OnRequestStarted() {
  CloseFind();
  ShowLoadingState();
}

void MainFrame::ShowStopKey() {
  SetLeftSoftKey(kCommandStop, kStopText);
  EnableMenuItem(m_menu, kCommandStop, MF_BYCOMMAND | MF_ENABLED);
}

void MainFrame::OnPageDone() {
  m_location.SetCurrentAddress(Host().GetCurrentUrl(), false);
  const WideString title = Host().GetTitle();
  const WideString caption = title.empty() ? ResourceText(kCaptionText) : title;
  SetWindowTextW(m_window, caption.c_str());
  CloseFind();
  ShowLoadingState();
}

void MainFrame::ShowLoadingState() {
  // The events that tell of a load come on two roads (the host's queue and
  // the loader's questions, which are answered first) and may tell of a
  // load already followed by another: the end of the page shown while the
  // start address connects, say. The host knows what is pending now.
  if (Host().IsPageLoading()) {
    ShowStopKey();
    m_progress.Start();
    return;
  }
  m_progress.Stop();
  UpdateBackKey();
  EnableMenuItem(m_menu, kCommandStop, MF_BYCOMMAND | MF_GRAYED);
}

void MainFrame::UpdateBackKey() {
  if (Host().CanGoBack()) {
    SetLeftSoftKey(kCommandBack, kBackText);
    EnableMenuItem(m_menu, kCommandBack, MF_BYCOMMAND | MF_ENABLED);
  } else {
    SetLeftSoftKey(kCommandFavorites, kFavoritesText);
    EnableMenuItem(m_menu, kCommandBack, MF_BYCOMMAND | MF_GRAYED);
  }
}

void MainFrame::SetLeftSoftKey(int command, UINT stringId) { SetSoftKey(m_bar, command, stringId, 0); }

void MainFrame::OnViewRequest(LoaderQuery& query) {
  if (query.code == kQueryDownload) {
    OnDownloadQuery(static_cast<DownloadQuery&>(query));
    return;
  }
  if (query.code != kQueryConnect) return;
  // Bringing the connection up, and the gateway's session after it, is part
  // of the load: the user can stop it.
  ShowLoadingState();
  const WideString destination = NarrowToWide(SettingsStore::Instance().GetString(kSettingConnection), 0);
  const bool connected = m_connection.Connect(destination, m_window);
  if (connected && m_connectionEvent != nullptr) SetEvent(m_connectionEvent);
  query.answer = connected ? 1 : 0;
}

void MainFrame::OnCopyData(const COPYDATASTRUCT& data) {
  if (data.dwData != kCommandLineTag || data.cbData == 0 || data.lpData == nullptr) return;
  const WideString text(static_cast<const char16_t*>(data.lpData), data.cbData / 2);
  CommandLine line;
  line.Parse(text);
  const WideString* browse = line.GetOption(CommandLine::kBrowse);
  if (browse == nullptr) return;
  WideString url = *browse;
  EnsureUrlScheme(url);
  SetForegroundWindow(m_window);
  SetFocus(m_view.Window());
  UpdateWindow(m_view.Window());
  Host().OpenUrl(url, false, 0);
}
