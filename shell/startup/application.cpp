#include "shell/startup/application.h"

#include <chrono>
#include <cstring>

#include "base/url/url.h"
#include "loading/settings/settings_store.h"
#include "markup/document/document.h"
#include "platform/gdi/imaging.h"
#include "platform/services/single_instance.h"
#include "platform/services/window_handover.h"
#include "platform/sys/termination_signals.h"
#include "platform/sys/threads.h"
#include "platform/ui/dialogs/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/frame/main_frame.h"
#include "shell/settings/registry_store.h"
#include "shell/settings_dialogs/settings_dialog_frame.h"
#include "shell/startup/command_line.h"
#include "shell/startup/update_schedule.h"
#include "shell/startup/version.h"
#include "shell/update/update_balloon.h"
#include "shell/update/update_check.h"
#include "shell/update/update_files.h"

namespace {

// How long a request of the system to end the program may wait for the UI
// thread to take it.
constexpr std::chrono::seconds kEndGrace{5};

bool IsSmartphonePlatform() {
  char16_t type[64] = {};
  if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return false;
  return platform::EqualsNoCase16(type, u"Smartphone");
}

}  // namespace

Application& Application::Instance() {
  static Application application;
  return application;
}

bool Application::Init() {
  m_mutex = CreateSessionMutexW(nullptr, TRUE, kInstanceMutexName);
  if (m_mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m_mutex);
    m_mutex = nullptr;
    return false;
  }
  m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (m_event == nullptr) return false;
  m_frame = std::make_unique<MainFrame>(RegistryStore::Instance());
  m_frame->SetConnectionEvent(m_event);
  return true;
}

void Application::Exit() {
  if (m_frame != nullptr) {
    // The window goes first, as it would with the frame: what its going
    // reads of the page shown still finds it.
    if (IsWindow(m_frame->Window())) DestroyWindow(m_frame->Window());
    // The process ends after this: the page is left whole for the system.
    if (Document* page = m_frame->Host().GetDocument()) page->KeepTreesUntilExit();
  }
  m_frame.reset();
  if (m_event != nullptr) CloseHandle(m_event);
  m_event = nullptr;
  if (m_mutex != nullptr) {
    ReleaseMutex(m_mutex);
    CloseHandle(m_mutex);
  }
  m_mutex = nullptr;
}

bool Application::WaitForFirstConnection() {
  MSG message;
  for (;;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return false;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (MsgWaitForMultipleObjectsEx(1, &m_event, INFINITE, QS_ALLINPUT, 0) != WAIT_OBJECT_0 + 1) return true;
  }
}

HWND Application::GetViewWindowHandle() { return m_frame != nullptr ? m_frame->View().Window() : nullptr; }

void Application::Run(const WideString* startUrl) {
  if (m_frame != nullptr) m_frame->OpenStartPage(startUrl);
  RemoveStaleUpdate();
  if (!WaitForFirstConnection()) return;
  if (m_frame != nullptr && UpdateSchedule(RegistryStore::Instance()).IsDue()) {
    const HWND view = GetViewWindowHandle();
    const std::string address = SettingsStore::Instance().GetString(kSettingUpdateAddress);
    if (UpdateCheckAtStart(nullptr, view, address, GetVersionText()) == kUpdateAvailable) {
      ShowUpdateAvailable(nullptr, view);
    }
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool HandOverToRunningInstance(const char16_t* className, ULONG_PTR tag, WideStringView commandLine, DWORD& error) {
  error = 0;
  HWND window = FindWindowW(className, nullptr);
  if (window == nullptr) return false;
  COPYDATASTRUCT data{};
  data.dwData = tag;
  data.cbData = static_cast<DWORD>(commandLine.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(commandLine.data());
  SetLastError(0);
  // The frame answers 1 once it has the command line; 0 is a send that failed.
  if (SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) == 0) {
    error = GetLastError() != 0 ? GetLastError() : ERROR_INVALID_WINDOW_HANDLE;
  }
  return true;
}

namespace {

int Report(StartReport* report, StartOutcome outcome, int code) {
  if (report != nullptr) report->outcome = outcome;
  return code;
}

}  // namespace

int RunBrowser(WideStringView commandLine, StartReport* report) {
  StartReport unused;
  if (report == nullptr) report = &unused;
  // The screen's shape at start decides the settings dialogs' layout for the run.
  ChooseSettingsDialogTemplates();
  if (!IsSmartphonePlatform()) {
    MessageBoxW(nullptr, u"This version is designed to use on Smartphone.", u"Marlix", MB_ICONEXCLAMATION);
  }
  CommandLine line;
  line.Parse(commandLine);
  // The start URL lives here for the whole run loop.
  WideString startUrl;
  const WideString* browse = line.GetOption(CommandLine::kBrowse);
  if (browse != nullptr) {
    startUrl = *browse;
    EnsureUrlScheme(startUrl);
    report->address = startUrl;
    // Neither this browser nor a running one could open it: say so, rather
    // than hand it over to be dropped or show a page that never comes.
    if (startUrl.size() > Url::kMaxLength) return Report(report, StartOutcome::kAddressTooLong, 3);
    if (HandOverToRunningInstance(MainFrame::kClassName, kCommandLineTag, commandLine, report->error)) {
      return report->error == 0 ? Report(report, StartOutcome::kHandedOver, 1)
                                : Report(report, StartOutcome::kNotHandedOver, 3);
    }
  }
  CoInitializeEx(nullptr, 0);
  Application& application = Application::Instance();
  int code = 0;
  if (application.Init()) {
    MainFrame* frame = application.GetMainFrame();
    HWND window = frame->Create();
    if (window == nullptr) {
      application.Exit();
      CoUninitialize();
      return Report(report, StartOutcome::kNoWindow, 1);
    }
    platform::PublishTopLevelWindows();
    // The system's request to end the program ends it as the script's quit
    // and Exit do: every loop ends, and the frame's going saves what it
    // keeps. A request made earlier waits for this. Work that keeps this
    // thread from its loop longer than the grace (a page that takes minutes
    // to style) does not keep the program from ending.
    const DWORD thread = GetCurrentThreadId();
    platform::WatchTerminationSignals([thread] { PostThreadMessageW(thread, WM_QUIT, 0, 0); }, kEndGrace);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    application.Run(browse != nullptr ? &startUrl : nullptr);
    Report(report, StartOutcome::kRan, 0);
  } else if (!platform::DeviceRuntimeFolder(&report->problem)) {
    // Without its folder no instance lock can be had: starting would run a
    // second browser on the device, and ending quietly would hide why.
    code = Report(report, StartOutcome::kNoRuntimeFolder, 3);
  } else if (browse != nullptr) {
    // The device's browser holds the lock but had no window to take the
    // address a moment ago: it is starting or ending.
    report->error = ERROR_INVALID_WINDOW_HANDLE;
    code = Report(report, StartOutcome::kNotHandedOver, 3);
  } else {
    if (HWND other = FindWindowW(MainFrame::kClassName, nullptr)) {
      SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(other) | 1));
    }
    Report(report, StartOutcome::kBroughtToFront, 0);
  }
  application.Exit();
  CoUninitialize();
  return code;
}
