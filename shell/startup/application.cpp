#include "shell/startup/application.h"

#include <cstring>

#include "engine/settings/settings_store.h"
#include "platform/gdi/imaging.h"
#include "platform/services/single_instance.h"
#include "platform/services/window_handover.h"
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

bool HandOverToRunningInstance(const char16_t* className, ULONG_PTR tag, WideStringView commandLine) {
  HWND window = FindWindowW(className, nullptr);
  if (window == nullptr) return false;
  COPYDATASTRUCT data{};
  data.dwData = tag;
  data.cbData = static_cast<DWORD>(commandLine.size() * sizeof(char16_t));
  data.lpData = const_cast<char16_t*>(commandLine.data());
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  return true;
}

int RunBrowser(WideStringView commandLine) {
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
    if (HandOverToRunningInstance(MainFrame::kClassName, kCommandLineTag, commandLine)) return 1;
  }
  CoInitializeEx(nullptr, 0);
  Application& application = Application::Instance();
  if (application.Init()) {
    MainFrame* frame = application.GetMainFrame();
    HWND window = frame->Create();
    if (window == nullptr) {
      application.Exit();
      CoUninitialize();
      return 1;
    }
    platform::PublishTopLevelWindows();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    application.Run(browse != nullptr ? &startUrl : nullptr);
  } else if (HWND other = FindWindowW(MainFrame::kClassName, nullptr)) {
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(other) | 1));
  }
  application.Exit();
  CoUninitialize();
  return 0;
}
